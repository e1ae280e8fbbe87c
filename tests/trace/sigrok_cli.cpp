#include "sigrok_cli.h"

#include <cstdio>
#include <cstdlib>

namespace lptbus::test {

bool sigrok_installed()
{
    return std::system("command -v sigrok-cli >/dev/null 2>&1") == 0;
}

std::string sigrok_decode(const std::string& vcd_path)
{
    const std::string command = "sigrok-cli -i '" + vcd_path +
                                "' -I vcd -P i2c:scl=scl:sda=sda -A i2c=addr-data 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "cannot run sigrok-cli";
    }
    const std::string prefix = "i2c-1: ";
    std::string decoded;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        if (text.rfind(prefix, 0) == 0) {
            text.erase(0, prefix.size());
        }
        if (text != "Read\n" && text != "Write\n") {
            decoded += text;
        }
    }
    pclose(pipe);
    return decoded;
}

}  // namespace lptbus::test
