#include "port/port_state.h"

namespace lptbus::port {

constinit int port_base = 0;
constinit int port_data = 0;
constinit int port_saved_control = 0;
constinit int port_delay = 0;

}  // namespace lptbus::port
