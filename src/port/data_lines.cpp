#include "port/data_lines.h"

namespace lptbus::port {

void write_data_lines(const Registers &port, int byte)
{
    port.write_control(kControlByteOut);
    port.write_data(byte);
}

int read_data_lines(const Registers &port)
{
    port.write_control(kControlInputSetup);
    port.delay();
    port.write_control(kControlInputRead);
    port.delay();
    const int value = port.read_data();
    port.delay();
    port.write_control(kControlInputSetup);
    port.delay();
    port.write_control(kControlIdle);
    return value;
}

}  // namespace lptbus::port
