// The two bus lines as the master drives and senses them. "High" is always a
// release: the adapter's open-collector stage can only pull a line low.
#pragma once

namespace lptbus::i2c {

// Each driver writes the whole copy of the drivers to the data register and
// then waits one delay.
void release_sda();
void pull_sda_low();
void release_scl();
void pull_scl_low();

// One read of the status register each.
bool sda_is_high();
bool scl_is_high();
bool interrupt_is_set();

}  // namespace lptbus::i2c
