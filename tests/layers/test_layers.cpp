// The source folders are layers: code may include what lies in its own folder or below it, never above,
// and a subsystem's logic never includes a window header.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// From the bottom layer to the top.
const QStringList layers = {QStringLiteral("db"),         QStringLiteral("ui"),       QStringLiteral("word"),
                            QStringLiteral("archive"),    QStringLiteral("app"),      QStringLiteral("questionbank"),
                            QStringLiteral("exchange"),   QStringLiteral("paperbank"), QStringLiteral("layout"),
                            QStringLiteral("exams"),      QStringLiteral("grading"),  QStringLiteral("admin"),
                            QStringLiteral("client")};

// One quoted include: the file path relative to the scanned root, the 1-based line number, and the
// path inside the quotes.
struct Include
{
    QString file;
    int line;
    QString target;
};

// Every quoted include of the project's own headers in the files under root/<layer>.
std::vector<Include> includesUnder(const QString& root, const QString& layer)
{
    // Only quoted includes match; angle-bracket includes are ignored. A file that cannot be opened
    // is skipped without a failure.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    std::vector<Include> found;
    QDirIterator it(root + QLatin1Char('/') + layer, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int n = 0;
        while (!f.atEnd()) {
            ++n;
            const auto m = include.match(QString::fromUtf8(f.readLine()));
            if (m.hasMatch())
                found.push_back({path.mid(root.size() + 1), n, m.captured(1)});
        }
    }
    return found;
}

int rankOf(const QString& includePath)
{
    // The rank is the position of the first path component in `layers`. An include with no folder,
    // or a folder outside the list, gets -1, which always passes `EXPECT_LE`.
    return layers.indexOf(includePath.section(QLatin1Char('/'), 0, 0));
}

void expectNoUpwardInclude(const QString& root)
{
    // Each layer's files may include targets of equal or lower rank only. For example, a file
    // under grading, rank 10, may include exams, rank 9, but not admin, rank 11.
    for (int rank = 0; rank < layers.size(); ++rank) {
        for (const Include& inc : includesUnder(root, layers[rank])) {
            const int target = rankOf(inc.target);
            EXPECT_LE(target, rank) << inc.file.toStdString() << ':' << inc.line << " includes "
                                    << inc.target.toStdString() << ", which lies above "
                                    << layers[rank].toStdString();
        }
    }
}

TEST(Layers, SourcesIncludeOnlyTheirOwnLayerOrBelow)
{
    expectNoUpwardInclude(QStringLiteral(KORVO_SOURCE_DIR "/src"));
}

TEST(Layers, TestsIncludeOnlyTheLayerTheyTestOrBelow)
{
    expectNoUpwardInclude(QStringLiteral(KORVO_SOURCE_DIR "/tests"));
}

TEST(Layers, LogicIncludesNoWindowHeader)
{
    const QString root = QStringLiteral(KORVO_SOURCE_DIR "/src");
    for (const QString& layer : layers) {
        // Client code is exempt from this rule, and so are files that are themselves under a gui
        // folder.
        if (layer == QLatin1String("client"))
            continue;
        for (const Include& inc : includesUnder(root, layer)) {
            if (inc.file.contains(QLatin1String("/gui/")))
                continue;
            EXPECT_FALSE(inc.target.contains(QLatin1String("/gui/")))
                << inc.file.toStdString() << ':' << inc.line << " includes the window header "
                << inc.target.toStdString();
        }
    }
}

TEST(Layers, EverySourceFolderIsALayer)
{
    QDir src(QStringLiteral(KORVO_SOURCE_DIR "/src"));
    // A folder missing from `layers` would never be scanned by the tests above, so every folder
    // under src must appear in the list.
    for (const QString& folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(layers.contains(folder)) << "src/" << folder.toStdString() << " is not in the layer order";
}

} // namespace
