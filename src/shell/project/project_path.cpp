/*
 * Treats project paths as text: splits one into name and folder, picks a dialog's next start
 * folder, compares two, and rewrites filter strings for Qt. The functions are independent and
 * share no state. std::filesystem::path only parses here, so a path need not exist.
 */
#include "shell/project/project_path.h"

#include <QString>
#include <QStringList>

#include <filesystem>

namespace kv {

ProjectPathParts SplitProjectPath(const std::string& path)
{
    const std::filesystem::path p(path);
    ProjectPathParts parts;
    parts.name = p.stem().string();
    parts.folder = p.parent_path().string();
    while (parts.folder.size() > 1 && parts.folder.back() == '/')
        parts.folder.pop_back();
    return parts;
}

std::string DefaultProjectDirFor(const std::string& chosenPath)
{
    const std::filesystem::path p(chosenPath);
    const std::string base = p.stem().string();
    std::string folder = p.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    // The margin of 3 leaves shallow folders whole: for "/demo/demo.kvr" the folder text "/demo/"
    // has 6 characters, not more than 4 + 3, so it stays.
    if (folder.size() > 3 && folder.size() > base.size() + 3) {
        const std::string withoutSlash = folder.substr(0, folder.size() - 1);
        const size_t cut = withoutSlash.rfind('/');
        if (cut != std::string::npos && withoutSlash.compare(cut + 1, std::string::npos, base) == 0)
            folder.resize(cut + 1);
    }
    return folder;
}

bool SameProjectPath(const std::string& a, const std::string& b)
{
    // QString folds case beyond ASCII, but nothing is normalised: "/w/./a.kvr" and "/w/a.kvr"
    // differ.
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string QtFileFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(u'|');
    QStringList entries;
    // Text and patterns come in pairs; a last part without a partner is dropped, and the empty
    // pair left by a closing "||" ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        QString patterns = parts[i + 1];
        if (text.isEmpty() && patterns.isEmpty())
            break;
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        patterns.replace(u';', u' ');
        // Qt takes the patterns from the last parentheses of the entry.
        const qsizetype open = text.lastIndexOf(u'(');
        if (open >= 0 && text.endsWith(u')'))
            text = text.left(open).trimmed();
        entries << text + QStringLiteral(" (") + patterns + u')';
    }
    return entries.join(QStringLiteral(";;")).toStdString();
}

} // namespace kv
