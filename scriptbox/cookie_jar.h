#pragma once

#include <utility>
#include <vector>

#include <QString>

namespace fotorake
{

// document.cookie of one document: what scripts set is what they read back, and nothing leaves.
class CookieJar
{
public:
    // "name=value; name2=value2" in the order the cookies were first set.
    [[nodiscard]] QString Cookies() const;
    // Takes one assignment as a script makes it: "name=value" and attributes after ';' that are ignored.
    void Set(const QString& assignment);

private:
    std::vector<std::pair<QString, QString>> cookies_;
};

} // namespace fotorake
