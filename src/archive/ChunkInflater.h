#pragma once

#include <zlib.h>

namespace korvo::archive {

// Inflates chunks that are each one complete zlib stream, into a bounded output area.
class ChunkInflater
{
public:
    ChunkInflater();
    ~ChunkInflater();
    ChunkInflater(const ChunkInflater&) = delete;
    ChunkInflater& operator=(const ChunkInflater&) = delete;

    bool isValid() const { return m_valid; }
    // Gives the inflated size, or -1 when the bytes are not exactly one sound zlib stream or would
    // inflate past `outCapacity`.
    int inflate(const char* data, int size, char* out, int outCapacity);

private:
    z_stream m_stream{};
    bool m_valid = false;
};

} // namespace korvo::archive
