#pragma once

#include "Host/Core/RefCount.h"

#include <string>

namespace Ostrel::Proc {

struct ImplNames
{
    static inline const std::string FFMPEG = "ffmpeg";
    static inline const std::string DEFAULT = "default";
};

/// Something that a plug-in offers, with the name of the implementation behind it.
class IImplInfo : public IRefCountable
{
public:
    IImplInfo(std::string name, std::string implName) : m_name(std::move(name)), m_implName(std::move(implName)) {}

    const std::string& GetName() const { return m_name; }
    const std::string& GetImplName() const { return m_implName; }
    virtual bool IsAvailable() const = 0;

private:
    std::string m_name;
    std::string m_implName;
};

} // namespace Ostrel::Proc
