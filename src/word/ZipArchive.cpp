#include "word/ZipArchive.h"

#include "word/WordError.h"

#include <QSet>
#include <zip.h>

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
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        throw WordError(Code::Io, zipErrorText(&error));
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_source_free(target);
        throw WordError(Code::Io, zipErrorText(&error));
    }
    zip_source_keep(target);

    auto fail = [&](const QString& what) {
        const QString text = what + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        zip_source_free(target);
        throw WordError(Code::Io, text);
    };

    for (const ZipEntry& e : entries) {
        zip_source_t* s = zip_source_buffer(zip, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        if (!s)
            fail(e.name);
        const zip_int64_t index =
            zip_file_add(zip, e.name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(s);
            fail(e.name);
        }
        zip_set_file_compression(zip, zip_uint64_t(index), e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0)
        fail(QStringLiteral("close"));

    QByteArray out;
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        out.resize(int(size));
        if (size > 0 && zip_source_read(target, out.data(), zip_uint64_t(size)) != size)
            out.clear();
        zip_source_close(target);
    }
    zip_source_free(target);
    if (out.isEmpty())
        throw WordError(Code::Io, QStringLiteral("zip output empty"));
    return out;
}

} // namespace korvo::word
