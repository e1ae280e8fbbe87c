#include "bus/messages.h"

#include "bus/write_cycles.h"

#include "base/errors.h"
#include "base/numbers.h"

namespace lptbus::tool {

namespace {

std::string message_name(const std::vector<BusMessage>& messages, int index)
{
    const std::string place = messages.size() > 1 ? " (message " + std::to_string(index + 1) + ")" : "";
    return hex_byte(messages[static_cast<std::size_t>(index)].address) + place;
}

}  // namespace

lptbus_i2c_result send_messages(std::vector<BusMessage>& messages, WriteCycles& cycles)
{
    std::vector<lptbus_i2c_msg> msgs;
    msgs.reserve(messages.size());
    for (BusMessage& m : messages) {
        msgs.push_back({static_cast<unsigned short>(m.address),
                        static_cast<unsigned short>(m.read ? LPTBUS_I2C_READ : 0),
                        static_cast<unsigned short>(m.bytes.size()), m.bytes.data()});
    }
    lptbus_i2c_result result{};
    const int count = static_cast<int>(msgs.size());
    if (!messages.empty() && cycles.may_be_busy(messages.front().address)) {
        lptbus_i2c_transfer_polled(msgs.data(), count, &result, LPTBUS_I2C_POLL_MS);
    } else {
        lptbus_i2c_transfer(msgs.data(), count, &result);
    }
    cycles.note(messages, result);
    return result;
}

std::string failure_text(const std::vector<BusMessage>& messages, const lptbus_i2c_result& result)
{
    const int index = result.message < static_cast<int>(messages.size()) ? result.message : 0;
    const std::string where = messages.empty() ? "" : message_name(messages, index);
    switch (result.status) {
    case LPTBUS_ERROR_NACK_ADDRESS:
        return "no device answered at " + where + ": check its address and wiring, or run 'lptbus scan'";
    case LPTBUS_ERROR_NACK_DATA: {
        const int byte = messages[static_cast<std::size_t>(index)].bytes[static_cast<std::size_t>(result.byte)];
        return "the device at " + where + " did not acknowledge byte " + std::to_string(result.byte + 1) + " (" +
               hex_byte(byte) + ")";
    }
    case LPTBUS_ERROR_TIMEOUT:
        return "SCL stayed low past the clock-stretch bound at " + where +
               ": something holds the clock low (check the wiring and the devices' supply)";
    case LPTBUS_ERROR_SDA_HELD: return "no START could be made for " + where + ": " + kSdaHeldLow;
    case LPTBUS_ERROR_NOT_OPEN: return "no port is open";
    case LPTBUS_ERROR_ARGUMENT: return "the library refused the messages (a length or address out of range)";
    default: return "the transfer failed with code " + std::to_string(result.status);
    }
}

void transfer_or_fail(std::vector<BusMessage>& messages, WriteCycles& cycles)
{
    const lptbus_i2c_result result = send_messages(messages, cycles);
    if (result.status == LPTBUS_OK) return;
    const ExitStatus status = result.status == LPTBUS_ERROR_ARGUMENT ? kExitSetup : kExitNoAnswer;
    throw ToolError(status, failure_text(messages, result));
}

}  // namespace lptbus::tool
