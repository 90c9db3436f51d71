// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/portaudio/sound_card_choice.h"

#include <portaudio.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <utility>

namespace tarnwick {

namespace {

bool HasChannels(const PaDeviceInfo& info, SoundDirection direction) {
  return (direction == SoundDirection::Input ? info.maxInputChannels : info.maxOutputChannels) > 0;
}

bool IsUsable(int device, SoundDirection direction) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  return info != nullptr && HasChannels(*info, direction);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

int DefaultDevice(SoundDirection direction) {
  const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
  const PaHostApiInfo* alsaInfo = alsa >= 0 ? Pa_GetHostApiInfo(alsa) : nullptr;
  if (alsaInfo != nullptr) {
    for (int i = 0; i < alsaInfo->deviceCount; ++i) {
      const int device = Pa_HostApiDeviceIndexToDeviceIndex(alsa, i);
      const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
      if (info != nullptr && std::string(info->name) == "default" &&
          HasChannels(*info, direction)) {
        return device;
      }
    }
  }
  const int device =
      direction == SoundDirection::Input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
  return IsUsable(device, direction) ? device : paNoDevice;
}

}  // namespace

int FindSoundDevice(const std::string& word, SoundDirection direction) {
  if (word.empty()) return DefaultDevice(direction);
  if (std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); })) {
    int device = paNoDevice;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), device);
    if (error != std::errc() || end != word.data() + word.size()) return paNoDevice;
    return device < Pa_GetDeviceCount() && IsUsable(device, direction) ? device : paNoDevice;
  }
  std::vector<std::string> names;
  for (int device = 0; device < Pa_GetDeviceCount(); ++device) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    names.emplace_back(info != nullptr && HasChannels(*info, direction) ? info->name : "");
  }
  return FindNamedDevice(names, word);
}

int FindNamedDevice(const std::vector<std::string>& names, const std::string& word) {
  // The devices whose names hold `wanted`: the first, and how many.
  const auto find = [&names](const std::string& wanted) {
    int first = paNoDevice;
    int count = 0;
    for (std::size_t device = 0; device < names.size(); ++device) {
      if (!names[device].empty() && Lower(names[device]).find(wanted) != std::string::npos) {
        if (count++ == 0) first = static_cast<int>(device);
      }
    }
    return std::pair{first, count};
  };
  const std::string wanted = Lower(word);
  if (wanted.empty()) return paNoDevice;
  if (const auto [device, count] = find(wanted); count > 0) return device;
  // ALSA numbers the cards in the order it finds them: a USB card plugged in again, or found
  // before another at a boot, comes back as hw:2,0 where it was hw:1,0, under the same name.
  // Only a card alone of its name is taken so: of two alike (two radios with the same sound
  // chip), the other radio's is no stand-in for the one that has gone.
  const std::size_t open = wanted.rfind(" (hw:");
  if (open == std::string::npos || open == 0 || !wanted.ends_with(')')) return paNoDevice;
  const auto [device, count] = find(wanted.substr(0, open) + " (hw:");
  return count == 1 ? device : paNoDevice;
}

void WriteSoundDeviceList(std::ostream& out) {
  const int count = Pa_GetDeviceCount();
  if (count <= 0) {
    out << "no sound card devices found\n";
    return;
  }
  const int input = DefaultDevice(SoundDirection::Input);
  const int output = DefaultDevice(SoundDirection::Output);
  for (int device = 0; device < count; ++device) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (info == nullptr) continue;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    out << device << ": " << info->name << " [" << (api != nullptr ? api->name : "?") << "] in "
        << info->maxInputChannels << ", out " << info->maxOutputChannels;
    if (device == input) out << " (default input)";
    if (device == output) out << " (default output)";
    out << '\n';
  }
}

std::vector<std::string> SoundDeviceNamesOf(SoundDirection direction) {
  std::vector<std::string> names;
  for (int device = 0; device < Pa_GetDeviceCount(); ++device) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (info != nullptr && HasChannels(*info, direction)) names.emplace_back(info->name);
  }
  return names;
}

std::string SoundDeviceDescription(std::string_view name) {
  // ALSA's plug-in devices of alsa-lib's own configuration (alsa.conf and the cards' files) and
  // of the sound servers' plug-ins, as PortAudio lists them.
  static constexpr std::pair<std::string_view, std::string_view> kOwnWays[] = {
      {"default", "ALSA's default: the sound server, where one runs"},
      {"pulse", "the PulseAudio sound server (or PipeWire standing in for it)"},
      {"pipewire", "the PipeWire sound server"},
      {"jack", "the JACK sound server"},
      {"sysdefault", "the first sound card, past any sound server"},
      {"dmix", "the first card's output, shared"},
      {"dsnoop", "the first card's input, shared"},
      {"front", "the first card's front output"},
      {"hdmi", "the first card's HDMI output"},
      {"iec958", "the first card's digital output"},
      {"spdif", "the first card's digital output"},
      {"samplerate", "ALSA's rate converter, to the default"},
      {"speexrate", "ALSA's rate converter, to the default"},
      {"lavrate", "ALSA's rate converter, to the default"},
      {"upmix", "ALSA's channel mixer, to the default"},
      {"vdownmix", "ALSA's channel mixer, to the default"},
  };
  for (const auto& [way, said] : kOwnWays) {
    if (name == way) return std::string(said);
  }
  if (name.starts_with("surround")) return "the first card's surround output";
  // "NAME: DEVICE (hw:C,D)": the card's own device, which takes only the rates it has.
  if (name.find("(hw:") != std::string_view::npos) {
    return "the sound card itself, past any sound server";
  }
  return {};
}

}  // namespace tarnwick
