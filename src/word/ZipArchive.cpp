#include "word/ZipArchive.h"

#include "word/WordError.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <zip.h>
#include <zlib.h>

#include <memory>

namespace korvo::word {

namespace {

struct ArchiveCloser
{
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser
{
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

QString zipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// Entries are dated 1980-01-01 00:00, as Word dates the parts of the documents it saves: a
// document's bytes then depend on its content only.
constexpr quint16 DosTime = 0;
constexpr quint16 DosDate = (0 << 9) | (1 << 5) | 1;

void put16(QByteArray& out, quint16 v)
{
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v)
{
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    out.append(b, 4);
}

quint32 crcOf(const QByteArray& data)
{
    uLong crc = crc32_z(0, nullptr, 0);
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(data.constData()), size_t(data.size())));
}

// An entry's bytes as they go into the archive.
struct Packed
{
    quint32 crc = 0;
    QByteArray bytes;
    bool deflated = false;
};

// The fields a local header and its directory entry share, from the flags to the name's length.
void putEntryFields(QByteArray& out, quint16 flags, const Packed& packed, qsizetype size, qsizetype nameSize)
{
    put16(out, flags);
    put16(out, packed.deflated ? 8 : 0);
    put16(out, DosTime);
    put16(out, DosDate);
    put32(out, packed.crc);
    put32(out, quint32(packed.bytes.size()));
    put32(out, quint32(size));
    put16(out, quint16(nameSize));
}

// Deflated forms of parts met before, per thread. The documents a run writes mostly share their small
// parts (styles, settings, properties, relationships, content types): those are compressed once.
class DeflateCache
{
public:
    static constexpr qsizetype MaxInput = 256 * 1024;

    const Packed* find(const QByteArray& data) const
    {
        const auto it = m_packed.constFind(data);
        return it == m_packed.constEnd() ? nullptr : &*it;
    }
    void insert(const QByteArray& data, const Packed& packed)
    {
        if (data.size() > MaxInput)
            return;
        if (m_packed.size() >= MaxEntries || m_bytes + data.size() + packed.bytes.size() > MaxBytes) {
            m_packed.clear();
            m_bytes = 0;
        }
        m_packed.insert(data, packed);
        m_bytes += data.size() + packed.bytes.size();
    }

private:
    static constexpr qsizetype MaxEntries = 256;
    static constexpr qsizetype MaxBytes = 8 * 1024 * 1024;
    QHash<QByteArray, Packed> m_packed;
    qsizetype m_bytes = 0;
};

thread_local DeflateCache t_deflated;

// Raw deflate (no zlib header) as zip entries hold it; one stream per thread, reset for every entry.
// The fastest level: it leaves the small parts of stored questions a few percent larger and takes
// half the time of the default.
class Deflater
{
public:
    Deflater() = default;
    ~Deflater()
    {
        if (m_open)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    Packed pack(const QByteArray& data)
    {
        if (data.isEmpty())
            return {crcOf(data), data, false};
        const bool cacheable = data.size() <= DeflateCache::MaxInput;
        if (const Packed* known = cacheable ? t_deflated.find(data) : nullptr)
            return *known;
        Packed packed{crcOf(data), deflate(data), true};
        // What does not get smaller is stored as it is.
        if (packed.bytes.size() >= data.size())
            packed = {packed.crc, data, false};
        if (cacheable)
            t_deflated.insert(data, packed);
        return packed;
    }

private:
    QByteArray deflate(const QByteArray& data)
    {
        if (!m_open) {
            m_stream = {};
            if (deflateInit2(&m_stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                throw WordError(WordError::Code::Io, QStringLiteral("zlib: cannot start deflating"));
            m_open = true;
        } else {
            deflateReset(&m_stream);
        }
        QByteArray out;
        const auto* next = reinterpret_cast<const Bytef*>(data.constData());
        qsizetype left = data.size();
        out.resize(qsizetype(deflateBound(&m_stream, uLong(qMin<qsizetype>(left, 1 << 30)))) + 64);
        qsizetype produced = 0;
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            if (produced == out.size())
                out.resize(out.size() * 2);
            const uInt chunk = uInt(qMin<qsizetype>(left, 1 << 30));
            m_stream.next_in = const_cast<Bytef*>(next);
            m_stream.avail_in = chunk;
            m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
            m_stream.avail_out = uInt(qMin<qsizetype>(out.size() - produced, 1 << 30));
            const uInt outBefore = m_stream.avail_out;
            status = ::deflate(&m_stream, chunk == left ? Z_FINISH : Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                throw WordError(WordError::Code::Io, QStringLiteral("zlib: deflate failed"));
            const qsizetype consumed = qsizetype(chunk - m_stream.avail_in);
            next += consumed;
            left -= consumed;
            produced += qsizetype(outBefore - m_stream.avail_out);
        }
        out.truncate(produced);
        return out;
    }

    z_stream m_stream{};
    bool m_open = false;
};

thread_local Deflater t_deflater;

} // namespace

bool ZipArchive::isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.size() > 1024)
        return false;
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // Control characters (NUL, line breaks) are no part of a package part name and would break
    // the headers and paths the name is later written into.
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const auto segments = name.split(QLatin1Char('/'));
    for (int i = 0; i < segments.size(); ++i) {
        const QString& s = segments.at(i);
        if (s == QLatin1String("..") || s == QLatin1String("."))
            return false;
        if (s.isEmpty() && i != segments.size() - 1) // "a//b"; a trailing slash marks a folder
            return false;
    }
    return true;
}

QList<ZipEntry> ZipArchive::read(const QByteArray& archive, const PackageLimits& limits)
{
    using Code = WordError::Code;
    if (archive.size() > limits.maxPackageSize)
        throw WordError(Code::TooLarge, QStringLiteral("package of %1 bytes").arg(archive.size()));
    if (archive.size() < 22 || !archive.startsWith("PK"))
        throw WordError(Code::NotAPackage, QStringLiteral("no zip signature"));

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.constData(), archive.size(), 0, &error);
    return readSource(source, error, limits);
}

QList<ZipEntry> ZipArchive::readFile(const QString& path, const PackageLimits& limits)
{
    using Code = WordError::Code;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WordError(Code::Io, QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (file.size() > limits.maxPackageSize)
        throw WordError(Code::TooLarge, QStringLiteral("%1: %2 bytes").arg(path).arg(file.size()));
    if (file.size() < 22 || !file.peek(2).startsWith("PK"))
        throw WordError(Code::NotAPackage, QStringLiteral("no zip signature"));
    file.close();
    // Read where it lies: the compressed bytes pass through libzip's small buffers instead of a copy
    // of the whole file in memory.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &error);
    return readSource(source, error, limits);
}

QList<ZipEntry> ZipArchive::readSource(zip_source_t* source, zip_error_t& error, const PackageLimits& limits)
{
    using Code = WordError::Code;
    if (!source) {
        QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw WordError(Code::NotAPackage, text);
    }
    // No ZIP_CHECKCONS: it refuses archives whose local headers differ from the central directory in
    // any field, times included, which is how Word for the web and many zip tools write them. What
    // matters is bounded below: names, duplicates, the inflated sizes, and the CRC that libzip checks
    // at the end of every entry.
    std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!zip) {
        zip_source_free(source);
        QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw WordError(Code::NotAPackage, text);
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0 || count > limits.maxEntries)
        throw WordError(Code::TooLarge, QStringLiteral("%1 entries").arg(count));

    QList<ZipEntry> entries;
    entries.reserve(int(count));
    QSet<QString> seen;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!rawName)
            throw WordError(Code::Corrupt, QStringLiteral("entry %1 has no name").arg(i));
        const QString name = QString::fromUtf8(rawName);
        if (!isSafeEntryName(name))
            throw WordError(Code::UnsafeEntry, name);
        if (name.endsWith(QLatin1Char('/')))
            continue; // folder entry
        if (seen.contains(name.toLower()))
            throw WordError(Code::Corrupt, QStringLiteral("duplicate entry %1").arg(name));
        seen.insert(name.toLower());

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0)
            throw WordError(Code::Corrupt, name);
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limits.maxEntrySize))
            throw WordError(Code::TooLarge, QStringLiteral("%1: %2 bytes").arg(name).arg(st.size));

        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
        if (!file)
            throw WordError(Code::Corrupt,
                            QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_strerror(zip.get()))));

        // The sizes in the directory may lie: count what actually inflates and stop at the caps.
        QByteArray data;
        const qint64 expected = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        data.reserve(int(qMin<qint64>(expected, 16 * 1024 * 1024)));
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                throw WordError(Code::Corrupt, QStringLiteral("%1: %2").arg(
                                                   name, QString::fromUtf8(zip_file_strerror(file.get()))));
            if (n == 0)
                break;
            total += n;
            if (data.size() + n > limits.maxEntrySize)
                throw WordError(
                    Code::TooLarge,
                    QStringLiteral("%1 inflates past %2 bytes").arg(name).arg(limits.maxEntrySize));
            if (total > limits.maxTotalSize)
                throw WordError(Code::TooLarge,
                                QStringLiteral("package inflates past %1 bytes").arg(limits.maxTotalSize));
            data.append(buffer, int(n));
        }
        entries.append({name, data, true});
    }
    return entries;
}

QByteArray ZipArchive::write(const QList<ZipEntry>& entries)
{
    using Code = WordError::Code;
    // A later entry of the same name replaces an earlier one.
    QList<const ZipEntry*> kept;
    QHash<QString, qsizetype> position;
    kept.reserve(entries.size());
    for (const ZipEntry& e : entries) {
        const auto it = position.constFind(e.name);
        if (it != position.constEnd()) {
            kept[*it] = &e;
        } else {
            position.insert(e.name, kept.size());
            kept.append(&e);
        }
    }
    if (kept.size() > 0xFFFF)
        throw WordError(Code::TooLarge, QStringLiteral("%1 entries").arg(kept.size()));

    QByteArray out;
    QByteArray directory;
    qsizetype total = 22;
    for (const ZipEntry* e : kept)
        total += 30 + e->name.size() * 3 + e->data.size();
    out.reserve(qMin<qsizetype>(total, qsizetype(256) << 20));
    for (const ZipEntry* e : kept) {
        const QByteArray name = e->name.toUtf8();
        if (name.isEmpty() || name.size() > 0xFFFF)
            throw WordError(Code::InvalidArgument, e->name);
        const Packed packed = e->compress ? t_deflater.pack(e->data) : Packed{crcOf(e->data), e->data, false};
        const qsizetype offset = out.size();
        if (e->data.size() > qsizetype(0xFFFFFFFE) || offset > qsizetype(0xFFFFFFFE) ||
            offset + packed.bytes.size() > qsizetype(0xFFFFFFFE))
            throw WordError(Code::TooLarge, QStringLiteral("zip output past 4 GB at %1").arg(e->name));
        // Bit 11: the name is UTF-8.
        const quint16 flags = name == e->name.toLatin1() ? 0 : 0x0800;
        put32(out, 0x04034b50);
        put16(out, 20);
        putEntryFields(out, flags, packed, e->data.size(), name.size());
        put16(out, 0);
        out += name;
        out += packed.bytes;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        putEntryFields(directory, flags, packed, e->data.size(), name.size());
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, quint32(offset));
        directory += name;
    }
    const qsizetype directoryOffset = out.size();
    if (directoryOffset + directory.size() > qsizetype(0xFFFFFFFE))
        throw WordError(Code::TooLarge, QStringLiteral("zip output past 4 GB"));
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(kept.size()));
    put16(out, quint16(kept.size()));
    put32(out, quint32(directory.size()));
    put32(out, quint32(directoryOffset));
    put16(out, 0);
    return out;
}

} // namespace korvo::word
