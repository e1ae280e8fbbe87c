#include "port_session.h"

#include "guarded_services.h"
#include "lptbus.h"
#include "python_errors.h"

namespace lptbus::python {

namespace {

bool port_is_open = false;

}  // namespace

PortOpening open_real_port(int base)
{
    close_real_port();
    const int code = lptbus_open_port(base);
    if (code != LPTBUS_OK) return {code, lptbus_port_error()};
    lptbus_platform port{};
    lptbus_get_platform(&port);
    GuardedServices::instance().wrap(port, false);
    port_is_open = true;
    return {};
}

void close_real_port()
{
    if (!port_is_open) return;
    GuardedServices::instance().unwrap();
    lptbus_close_port();
    port_is_open = false;
}

bool real_port_open() { return port_is_open; }

PortOpening ensure_port()
{
    if (GuardedServices::instance().wrapping()) return {};
    return open_real_port(0);
}

void raise_port_error(const PortOpening& opening)
{
    if (opening.code == LPTBUS_ERROR_NO_DEVICE) raise_error("AdapterNotFound", opening.reason);
    raise_error("PortAccessError", opening.reason, opening.code);
}

}  // namespace lptbus::python
