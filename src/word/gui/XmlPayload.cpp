/*
 * Turns an XmlPayload into one byte blob and back, and provides its label and preview helpers.
 * toBytes writes a magic number and a version, then the fixed fields, then the namespace pairs and
 * resources, each list preceded by its count; fromBytes checks the header and returns a null
 * payload on any mismatch or read error, which callers can detect with isNull.
 */
#include "word/gui/XmlPayload.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageReader>

namespace korvo::word {

namespace {
constexpr quint32 magic = 0x4b584d50; // "KXMP"
constexpr quint16 version = 1;
} // namespace

QByteArray XmlPayload::toBytes() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // A fixed stream version keeps the encoding the same whatever Qt version later reads or writes
    // it.
    s.setVersion(QDataStream::Qt_6_0);
    s << magic << version << quint16(kind) << xml << ignorable << hint << block;
    s << quint32(namespaces.size());
    for (const auto& ns : namespaces)
        s << ns.first << ns.second;
    s << quint32(resources.size());
    for (const XmlResource& r : resources)
        s << r.id << r.type << r.target << r.external << r.data;
    return out;
}

XmlPayload XmlPayload::fromBytes(const QByteArray& bytes)
{
    XmlPayload p;
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 m = 0;
    quint16 v = 0, k = 0;
    s >> m >> v;
    if (m != magic || v != version)
        return {};
    s >> k >> p.xml >> p.ignorable >> p.hint >> p.block;
    // A kind number above Other, as another writer might produce, becomes Other rather than an
    // out-of-range enum value.
    p.kind = k <= quint16(Kind::Other) ? Kind(k) : Kind::Other;
    quint32 n = 0;
    s >> n;
    // On truncated data the loop ends as soon as a read fails, instead of running up to a bogus
    // count.
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        QPair<QByteArray, QByteArray> ns;
        s >> ns.first >> ns.second;
        p.namespaces.append(ns);
    }
    s >> n;
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        XmlResource r;
        s >> r.id >> r.type >> r.target >> r.external >> r.data;
        p.resources.append(r);
    }
    // A short read anywhere discards the whole payload rather than returning a partial one.
    if (s.status() != QDataStream::Ok)
        return {};
    return p;
}

QString XmlPayload::kindLabel(Kind kind)
{
    switch (kind) {
    case Kind::Picture:
        return QStringLiteral("图片");
    case Kind::Equation:
        return QStringLiteral("公式");
    case Kind::TextBox:
        return QStringLiteral("文本框");
    case Kind::Field:
        return QStringLiteral("域");
    case Kind::Drawing:
        return QStringLiteral("图形");
    case Kind::EmbeddedObject:
        return QStringLiteral("对象");
    case Kind::Note:
        return QStringLiteral("注释");
    case Kind::Marker:
        return QStringLiteral("标记");
    case Kind::Table:
        return QStringLiteral("表格");
    case Kind::Other:
        break;
    }
    // Other, and any value the switch does not list, share the generic label.
    return QStringLiteral("内容");
}

QByteArray XmlPayload::previewImage() const
{
    for (const XmlResource& r : resources) {
        // Only internal parts whose relationship type ends in "/image" are tried, each one probed
        // by QImageReader, so a format Qt cannot read is skipped and the next candidate is tried.
        if (r.external || r.data.isEmpty() || !r.type.endsWith(QLatin1String("/image")))
            continue;
        QBuffer buffer;
        buffer.setData(r.data);
        buffer.open(QIODevice::ReadOnly);
        if (!QImageReader::imageFormat(&buffer).isEmpty())
            return r.data;
    }
    return {};
}

} // namespace korvo::word
