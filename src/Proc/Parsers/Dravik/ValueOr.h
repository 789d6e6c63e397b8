#pragma once

namespace Ostrel::Proc {

/// The map's value for the key, or the fallback.
template <class Map>
typename Map::mapped_type ValueOr(const Map& map, const typename Map::key_type& key,
                                  const typename Map::mapped_type& fallback)
{
    const auto entry = map.find(key);
    return entry != map.end() ? entry->second : fallback;
}

} // namespace Ostrel::Proc
