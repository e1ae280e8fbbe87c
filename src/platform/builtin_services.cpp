#include "platform/builtin_services.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#if defined(_WIN32)
#  include <windows.h>
#  if defined(_MSC_VER)
#    include <intrin.h>
#  endif
#else
#  include <sched.h>
#endif

namespace lptbus::platform {

#if defined(__i386__) || defined(__x86_64__)

// Each access is a real `in`/`out` at this point of the program: volatile
// keeps the compiler from dropping the dummy reads that time the bus, and the
// memory clobber keeps every access in program order.
int builtin_port_read(void *, int address)
{
    std::uint8_t value;
    const auto port = static_cast<std::uint16_t>(address);
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

void builtin_port_write(void *, int address, int value)
{
    const auto port = static_cast<std::uint16_t>(address);
    const auto byte = static_cast<std::uint8_t>(value);
    asm volatile("outb %0, %1" : : "a"(byte), "Nd"(port) : "memory");
}

#elif defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))

int builtin_port_read(void *, int address)
{
    return __inbyte(static_cast<unsigned short>(address));
}

void builtin_port_write(void *, int address, int value)
{
    __outbyte(static_cast<unsigned short>(address), static_cast<unsigned char>(value));
}

#else

// No x86 I/O space on this processor: an open bus reads all ones.
namespace {
constexpr int kFloatingBus = 0xFF;
}

int builtin_port_read(void *, int)
{
    return kFloatingBus;
}

void builtin_port_write(void *, int, int) {}

#endif

void builtin_sleep_ms(void *, int milliseconds)
{
#if defined(_WIN32)
    // Sleep(0) gives up the rest of the time slice.
    Sleep(static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0));
#else
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
#endif
}

void builtin_console_write(void *, const char *text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace lptbus::platform
