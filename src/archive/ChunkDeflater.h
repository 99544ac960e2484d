#pragma once

#include <zlib.h>

namespace korvo::archive {

// Compresses chunks one by one, each into a complete zlib stream of its own. One z_stream is reset
// between chunks: the output is the same as a fresh stream's, without its set-up cost.
class ChunkDeflater
{
public:
    explicit ChunkDeflater(int zlibLevel);
    ~ChunkDeflater();
    ChunkDeflater(const ChunkDeflater&) = delete;
    ChunkDeflater& operator=(const ChunkDeflater&) = delete;

    bool isValid() const { return m_valid; }
    // Compresses `size` bytes with one finishing call into `out` of `outCapacity` bytes. Gives the
    // compressed size, 0 when the stream did not fit (the caller stores the chunk as it is), or -1 on
    // a zlib failure.
    int compress(const char* data, int size, char* out, int outCapacity);

private:
    z_stream m_stream{};
    bool m_valid = false;
};

} // namespace korvo::archive
