#include "platform/port_error.h"

#include <cstdarg>
#include <cstdio>

#include "platform/spp.h"

namespace lptbus::platform {

int port_failure(PortError &error, int code, const char *format, ...)
{
    // The message may quote the one before it (lptbus_open_port does).
    char text[kPortErrorCapacity];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::snprintf(error.text, sizeof error.text, "%s", text);
    return code;
}

void describe_ports(int base, char *text, int size)
{
    const auto length = static_cast<std::size_t>(size);
    if (base != 0) {
        std::snprintf(text, length, "0x%03X", static_cast<unsigned>(base));
        return;
    }
    const auto &ports = spp::kStandardPorts;
    std::snprintf(text, length, "0x%03X, 0x%03X or 0x%03X", static_cast<unsigned>(ports[0]),
                  static_cast<unsigned>(ports[1]), static_cast<unsigned>(ports[2]));
}

}  // namespace lptbus::platform
