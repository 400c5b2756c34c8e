// The floor of zdk's get, set and diff: the least a QtCore program does for the same tool runs.
// A private work folder, the stand-in runs, the dump file read; nothing checked or reported.
//   zdk_floor get  TOOL FILE NAME
//   zdk_floor set  TOOL FILE NAME=VALUE     dump, apply into FILE's _new.bin, verification dump
//   zdk_floor diff TOOL A B

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool run(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments, QIODevice::ReadOnly);
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

QByteArray dump(const QString& tool, const QString& work, const QString& file) {
    const QString out = work + QStringLiteral("/gen_param.txt");
    if (!run(tool, {QStringLiteral("-g"), out, file}))
        return QByteArray();
    QFile text(out);
    return text.open(QIODevice::ReadOnly) ? text.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir work;
    if (args.size() != 5 || !work.isValid())
        return 2;
    const QString& tool = args.at(2);
    const QString& file = args.at(3);
    const QString& last = args.at(4);

    if (args.at(1) == QLatin1String("get")) {
        const QByteArray lines = '\n' + dump(tool, work.path(), file);
        const QByteArray key = '\n' + last.toUtf8() + '=';
        const qsizetype at = lines.indexOf(key);
        if (at < 0)
            return 1;
        const qsizetype start = at + key.size();
        std::puts(lines.mid(start, lines.indexOf('\n', start) - start).constData());
        return 0;
    }
    if (args.at(1) == QLatin1String("set")) {
        QByteArray lines = dump(tool, work.path(), file);
        if (lines.isEmpty())
            return 1;
        const QString apply = work.path() + QStringLiteral("/gen_param_new.txt");
        const QString target = file.chopped(4) + QStringLiteral("_new.bin");
        QFile apply_file(apply);
        QFile source(file);
        QFile copy(target);
        if (!apply_file.open(QIODevice::WriteOnly) ||
            apply_file.write(lines + last.toUtf8() + "\nend") < 0 || !apply_file.flush() ||
            !source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly) ||
            copy.write(source.readAll()) < 0 || !copy.flush() || !run(tool, {apply, target}))
            return 1;
        return dump(tool, work.path(), target).isEmpty() ? 1 : 0;
    }
    if (args.at(1) == QLatin1String("diff"))
        return dump(tool, work.path(), file) == dump(tool, work.path(), last) ? 0 : 1;
    return 2;
}
