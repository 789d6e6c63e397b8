#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ostrel::Core {

/// A tree of named texts. Children have distinct names and keep the order in which they were added.
class Property
{
public:
    Property() = default;
    explicit Property(std::string name, std::string value = {}) : m_name(std::move(name)), m_value(std::move(value)) {}

    const std::string& GetName() const { return m_name; }
    const std::string& GetString() const { return m_value; }

    /// The value as a decimal number; 0 when it is none.
    int64_t GetInt64() const;

    /// True without a value and without children.
    bool IsEmpty() const { return m_value.empty() && m_children.empty(); }

    const std::vector<Property>& GetChildren() const { return m_children; }

    /// The child of that name, or an empty property.
    const Property& operator[](std::string_view key) const;

    /// Adds the child, or replaces the one of that name.
    void SetChild(std::string key, Property child);
    void SetChild(std::string key, std::string value);

private:
    std::string m_name;
    std::string m_value;
    std::vector<Property> m_children;
};

} // namespace Ostrel::Core
