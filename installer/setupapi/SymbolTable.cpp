/*
 * Keeps the symbols in a map with a transparent comparator, so a lookup by string_view needs no
 * temporary string.
 */
#include "SymbolTable.h"

std::string SymbolTable::Get(std::string_view name) const
{
    auto it = m_values.find(name);
    // An unknown name reads the same as a name set to the empty text; only Contains tells the two
    // apart.
    return it == m_values.end() ? std::string() : it->second;
}

void SymbolTable::Set(std::string_view name, std::string_view value)
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        m_values.emplace(std::string(name), std::string(value));
    else
        it->second = value;
}

void SymbolTable::Remove(std::string_view name)
{
    if (auto it = m_values.find(name); it != m_values.end())
        m_values.erase(it);
}

bool SymbolTable::Contains(std::string_view name) const
{
    return m_values.find(name) != m_values.end();
}
