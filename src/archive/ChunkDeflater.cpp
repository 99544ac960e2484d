/*
 * Wraps one zlib deflate stream that is reset before every chunk, so each compress() call emits a
 * complete, standalone zlib stream made by a single Z_FINISH call.
 */
#include "archive/ChunkDeflater.h"

namespace korvo::archive {

ChunkDeflater::ChunkDeflater(int zlibLevel)
{
    m_valid = deflateInit(&m_stream, zlibLevel) == Z_OK;
}

ChunkDeflater::~ChunkDeflater()
{
    if (m_valid)
        deflateEnd(&m_stream);
}

int ChunkDeflater::compress(const char* data, int size, char* out, int outCapacity)
{
    // A failed init or reset gives -1, so the caller treats it as a zlib failure.
    if (!m_valid || deflateReset(&m_stream) != Z_OK)
        return -1;
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_stream.avail_in = uInt(size);
    m_stream.next_out = reinterpret_cast<Bytef*>(out);
    m_stream.avail_out = uInt(outCapacity);
    const int rc = deflate(&m_stream, Z_FINISH);
    if (rc == Z_STREAM_END)
        return outCapacity - int(m_stream.avail_out);
    // Z_OK or Z_BUF_ERROR: the output area was too small for the whole stream.
    return rc == Z_OK || rc == Z_BUF_ERROR ? 0 : -1;
}

} // namespace korvo::archive
