#include "export/widgets/export_file_name.h"

#include "export/widgets/ui_text.h"
#include "platform/app_services.h"

#include <cstdio>
#include <system_error>

namespace kv {

namespace {

// A path that names no file yet can be created: made and removed again. The
// exclusive mode never opens a file that appeared meanwhile, so nothing but
// the file made here is removed.
bool canCreateNewFile(const std::filesystem::path& path)
{
    if (path.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file)
        return false;
    std::fclose(file);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return true;
}

} // namespace

bool ConfirmExportFileName(const std::filesystem::path& path)
{
    const std::string name = path.string();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_regular_file(status)) {
        const std::string question
            = WithValue(Translated("%s file already exist,overwrite it(Yes/No)?"), name);
        return appServices().ShowMainMessageBox(question, MB_YESNO) == IDYES;
    }
    // A folder or another special file cannot become the movie.
    if (std::filesystem::exists(status) || !canCreateNewFile(path)) {
        appServices().ShowMainMessageBox(WithValue(Translated("Bad file name :%s"), name), MB_OK);
        return false;
    }
    return true;
}

} // namespace kv
