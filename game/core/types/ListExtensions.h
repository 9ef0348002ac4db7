#pragma once
#include <memory>
#include <vector>

namespace ListExtensions {

/// Cuts `list` to `newSize` or pads it with `defaultValue`.
template <class T>
void Resize(std::vector<T>& list, int newSize, const T& defaultValue) {
  if (newSize < 0) newSize = 0;
  if (static_cast<size_t>(newSize) < list.size())
    list.erase(list.begin() + newSize, list.end());
  else
    while (list.size() < static_cast<size_t>(newSize)) list.push_back(defaultValue);
}

}  // namespace ListExtensions

namespace Helpers::Listener {

/// Makes the listener when the holder is empty.
template <class T>
void Create(std::unique_ptr<T>& listener) {
  if (!listener) listener = std::make_unique<T>();
}
/// Disposes a held listener and clears the holder.
template <class T>
void Dispose(std::unique_ptr<T>& listener) {
  if constexpr (requires(T& t) { t.Dispose(); })
    if (listener) listener->Dispose();
  listener.reset();
}

}  // namespace Helpers::Listener
