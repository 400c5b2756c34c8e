/*
 * Turns an English failure detail into Chinese by trying a table of patterns from the top until
 * one fits. The parts it captures are copied into the Chinese template, and whatever follows a
 * further ": " is appended untouched. With English as the language, or when no pattern fits, the
 * detail comes back unchanged.
 */
#include "reason_words.h"

#include "language_text.h"

#include <QRegularExpression>

namespace {

// The engine's own reasons and the system's that a write or a tool run meets. Captured parts
// (a number, a path, a signal) go into the Chinese text as %1, %2, %3.
struct Reason {
    // A regular expression fragment, so literal parentheses need a backslash. Its groups count
    // from 1, because the wrapper reason_words puts around it does not capture.
    const char* english;
    const char* chinese;
};

constexpr Reason kReasons[] = {
    {"crashed", "已崩溃"},
    {"exited with code (-?\\d+)", "退出码为%1"},
    {"stopped by (\\S+)", "被%1中止"},
    {"is a folder", "是文件夹"},
    {"is not a folder", "不是文件夹"},
    {"is a link to (.+)", "是指向%1的链接"},
    {"could not be created", "无法创建"},
    {"does not lie directly in (.+)", "不直接位于%1中"},
    {"does not exist", "不存在"},
    {"is not executable \\(mode (\\d+)\\)", "没有执行权限（模式%1）"},
    {"Exec format error", "不是可执行的格式"},
    {"is not a regular file", "不是普通文件"},
    {"the loader has no flash-data component", "loader中没有flash-data组件"},
    {"the loader has no flash-boot component", "loader中没有flash-boot组件"},
    {"the unpack listing has (\\d+) lines, too few to name the components",
     "解包清单只有%1行，不足以列出各组件"},
    {"line (\\d+) of the unpack listing names no file directly in (.+): (.*)",
     "解包清单第%1行的文件不直接位于%2中：%3"},
    {"line (\\d+) of the unpack listing names no file: (.*)", "解包清单第%1行未指明文件：%2"},
    {"the unpack listing reports", "解包清单报告"},
    {"the lock file could not be made", "无法创建锁文件"},
    {"the file could not be replaced", "无法替换该文件"},
    {"Permission denied", "权限不足"},
    {"No space left on device", "磁盘空间不足"},
    {"File too large", "文件过大"},
    {"Read-only file system", "文件系统只读"},
    {"Disk quota exceeded", "超出磁盘配额"},
    {"No such file or directory", "文件或目录不存在"},
    {"Is a directory", "是文件夹"},
    {"Not a directory", "不是文件夹"},
    {"Input/output error", "输入/输出错误"},
};

} // namespace

QString reason_words(const QString& detail, const QString& language) {
    if (is_english(language))
        return detail;
    for (const Reason& reason : kReasons) {
        // The reason alone, or followed by ": " and what the tool printed.
        const QRegularExpression pattern(
            QStringLiteral("^(?:%1)(?:: (.*))?$").arg(QString::fromUtf8(reason.english)),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = pattern.match(detail);
        if (!match.hasMatch())
            continue;
        const QString chinese = QString::fromUtf8(reason.chinese);
        // The optional tail is the last group, after those of the reason itself: "exited with code
        // 2: bad header" gives "2" as group 1 and "bad header" as group 2, hence "退出码为2：bad
        // header".
        const int tail = pattern.captureCount();
        QString words;
        // Building a new string keeps a captured path that contains "%1" from being substituted
        // again. A placeholder is one digit, so %9 is the highest.
        for (qsizetype i = 0; i < chinese.size(); ++i) {
            const QChar digit = i + 1 < chinese.size() ? chinese.at(i + 1) : QChar();
            if (chinese.at(i) == QLatin1Char('%') && digit.isDigit()) {
                words += match.captured(digit.digitValue());
                ++i;
            } else {
                words += chinese.at(i);
            }
        }
        // The start is -1 when no tail was matched, which an empty tail is not.
        if (match.capturedStart(tail) >= 0)
            words += QStringLiteral("：") + match.captured(tail);
        return words;
    }
    return detail;
}
