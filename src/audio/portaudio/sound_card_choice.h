// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

enum class SoundDirection { Input, Output };

// PortAudio's index of the sound card device the operator's word names, or -1 when none
// fits: an empty word means ALSA's "default" device (the way to PulseAudio and PipeWire,
// whose plug layer also converts 11025 samples/s, which raw hw: devices usually refuse),
// else the system's default device; digits name a device by its index; any other word
// names the first device whose name holds it, ignoring case. Only devices with channels in
// `direction` count. Needs an open PortAudioSession.
int FindSoundDevice(const std::string& word, SoundDirection direction);

// The first of `names` (a device's name, or empty for one that does not count) that holds
// `word`, ignoring case, or -1. A word that ends in a card's ALSA number, as "USB Audio CODEC:
// USB Audio (hw:1,0)", also names the card under another number, which ALSA gives a card
// plugged in again, when no other card has that name.
int FindNamedDevice(const std::vector<std::string>& names, const std::string& word);

// One line per device: index, name, host API, input and output channels, and which devices
// the station takes by default. Needs an open PortAudioSession.
void WriteSoundDeviceList(std::ostream& out);

// The names of the devices with channels in `direction`, in PortAudio's order. Needs an open
// PortAudioSession.
std::vector<std::string> SoundDeviceNamesOf(SoundDirection direction);

// What a device of that name is, in a few words for a person choosing one: ALSA lists its own
// ways to a card beside the cards, under names that tell an operator little ("pulse",
// "default", "sysdefault", "dmix"). A card's own device, "USB Audio CODEC: Audio (hw:1,0)", is
// said to be the card itself; a name ALSA does not give its own ways, nothing.
std::string SoundDeviceDescription(std::string_view name);

}  // namespace tarnwick
