#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Ostrel::Test {

/// Every regular file under a folder, sorted; or the path itself when it is not a folder.
inline std::vector<std::string> ListFiles(const std::string& path)
{
    namespace fs = std::filesystem;
    if (!fs::is_directory(path))
        return {path};

    std::vector<std::string> files;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied))
        if (entry.is_regular_file(ignored))
            files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
}

} // namespace Ostrel::Test
