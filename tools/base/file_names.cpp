#include "base/file_names.h"

#include <string>

#include <CLI/CLI.hpp>

#include "sim/files/output_file.h"

namespace lptbus::tool {

CLI::Validator file_name(std::string_view what)
{
    const std::string name(what);
    return CLI::Validator(
        [name](const std::string& text) -> std::string {
            return text.empty() ? files::empty_name_error(name) : std::string();
        },
        "FILE", "file name");
}

}  // namespace lptbus::tool
