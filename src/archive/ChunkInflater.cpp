#include "archive/ChunkInflater.h"

namespace korvo::archive {

ChunkInflater::ChunkInflater()
{
    m_valid = inflateInit(&m_stream) == Z_OK;
}

ChunkInflater::~ChunkInflater()
{
    if (m_valid)
        inflateEnd(&m_stream);
}

int ChunkInflater::inflate(const char* data, int size, char* out, int outCapacity)
{
    if (!m_valid || inflateReset(&m_stream) != Z_OK)
        return -1;
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_stream.avail_in = uInt(size);
    m_stream.next_out = reinterpret_cast<Bytef*>(out);
    m_stream.avail_out = uInt(outCapacity);
    const int rc = ::inflate(&m_stream, Z_FINISH);
    // Anything but a finished stream that used every byte is damage: a stream that needs more room
    // (a bomb), more input (truncated), or leaves bytes behind.
    if (rc != Z_STREAM_END || m_stream.avail_in != 0)
        return -1;
    return outCapacity - int(m_stream.avail_out);
}

} // namespace korvo::archive
