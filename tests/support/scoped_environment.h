#pragma once
// Environment variables changed for one test and put back as they were, set or unset, on every
// exit path.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>
#include <string>

class ScopedEnvironment {
public:
    void set(const char* name, const QString& value)
    {
        keep(name);
        qputenv(name, value.toUtf8());
    }
    void unset(const char* name)
    {
        keep(name);
        qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : kept_) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

private:
    void keep(const char* name)
    {
        if (!kept_.count(name))
            kept_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    std::map<std::string, std::optional<QByteArray>> kept_;
};
