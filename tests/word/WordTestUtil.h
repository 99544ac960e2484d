/*
 * Test helpers that turn a fixture name into a path under the source tree's tests/fixtures/word
 * folder, then read it as raw bytes or load it as a DocxPackage.
 */
#pragma once

#include "word/DocxPackage.h"

#include <QFile>
#include <QString>

namespace korvo::word::test {

inline QString fixturePath(const QString& name)
{
    return QStringLiteral(KORVO_SOURCE_DIR "/tests/fixtures/word/") + name;
}

inline QByteArray readFixture(const QString& name)
{
    QFile f(fixturePath(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline DocxPackage loadFixture(const QString& name)
{
    return DocxPackage::fromFile(fixturePath(name));
}

} // namespace korvo::word::test
