/*
 * Runs the host program as a child process and judges it by its exit code and its output. host()
 * starts it and collects both streams, and errorLines() cuts the error stream down to the lines
 * that count. The tests pass a database location and --smoke, and expect the program to end by
 * itself.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

HostRun host(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets Qt create its windows on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZELTA_HOST_PATH), arguments);
    // Waits up to two minutes. EXPECT is used because ASSERT cannot return from a function that
    // has a result.
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList errorLines(const QString& err) {
    QStringList lines;
    for (const QString& line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Qt itself may print warnings with this prefix, depending on the machine, and they would
        // upset the count of one line.
        if (!line.startsWith(QLatin1String("QStandardPaths:")))
            lines << line;
    }
    return lines;
}

TEST(Host, FirstRunCreatesTheDemoPlantAndOpensTheList) {
    QTemporaryDir folder;
    const HostRun run = host({QStringLiteral("--database"), folder.path(), QStringLiteral("--smoke")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Creating the demo plant"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Window: Recebimento do Gado"))) << run.out.toStdString();
    // The list must show seeded rows, not just open.
    EXPECT_FALSE(run.out.contains(QStringLiteral("DBGrid1 (0 rows)"))) << run.out.toStdString();
    // A second run upgrades nothing and seeds nothing.
    const HostRun again = host({QStringLiteral("--database"), folder.path(), QStringLiteral("--smoke")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral("Creating the demo plant")));
}

TEST(Host, BadLocationsGiveOneClearLine) {
    // One location per engine, each bound to fail: a port where no server is expected, and a
    // folder under /proc, where directories cannot be created.
    const QStringList locations{QStringLiteral("postgresql://nobody@127.0.0.1:1/zelta"),
                                QStringLiteral("/proc/no-such-place/erp")};
    for (const QString& location : locations) {
        const HostRun run = host({QStringLiteral("--database"), location, QStringLiteral("--smoke")});
        EXPECT_EQ(run.exitCode, 1) << location.toStdString();
        const QStringList lines = errorLines(run.err);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Cannot "))) << lines[0].toStdString();
    }
}

} // namespace
