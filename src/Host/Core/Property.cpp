/*
 * Searches children by name, one after another, and replaces them in place, which keeps names
 * distinct and their order stable.
 */
#include "Host/Core/Property.h"

#include <algorithm>
#include <charconv>

namespace Ostrel::Core {

int64_t Property::GetInt64() const
{
    int64_t number = 0;
    // Text after the digits is ignored, so "12ab" gives 12; without leading digits, or on
    // overflow, `number` stays 0.
    std::from_chars(m_value.data(), m_value.data() + m_value.size(), number);
    return number;
}

const Property& Property::operator[](std::string_view key) const
{
    static const Property absent;
    const auto child = std::ranges::find(m_children, key, &Property::m_name);
    return child != m_children.end() ? *child : absent;
}

void Property::SetChild(std::string key, Property child)
{
    // The key overrides any name that the child had.
    child.m_name = std::move(key);
    const auto old = std::ranges::find(m_children, child.m_name, &Property::m_name);
    if (old != m_children.end())
        *old = std::move(child);
    else
        m_children.push_back(std::move(child));
}

void Property::SetChild(std::string key, std::string value)
{
    SetChild(std::move(key), Property({}, std::move(value)));
}

} // namespace Ostrel::Core
