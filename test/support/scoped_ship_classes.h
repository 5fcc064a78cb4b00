// Ship classes of a test's own for code that needs at least one (a net
// player is always given a ship class), without reading the ship tables:
// the first count class names are set and the class count with them, both
// put back when the scope ends.
#ifndef TEST_SUPPORT_SCOPED_SHIP_CLASSES_H
#define TEST_SUPPORT_SCOPED_SHIP_CLASSES_H

#include "ship/ship.h"

#include <cstring>
#include <string>
#include <vector>

namespace testutil {

class ScopedShipClasses {
public:
    explicit ScopedShipClasses(const std::vector<std::string> &names = {"Test Class"})
        : saved_count_(Num_ship_classes)
    {
        for (size_t i = 0; i < names.size() && i < (size_t)MAX_SHIP_CLASSES; i++) {
            saved_names_.push_back(Ship_classes[i].name);
            std::strncpy(Ship_classes[i].name, names[i].c_str(), sizeof(Ship_classes[i].name) - 1);
            Ship_classes[i].name[sizeof(Ship_classes[i].name) - 1] = '\0';
        }
        Num_ship_classes = (int)saved_names_.size();
    }
    ~ScopedShipClasses()
    {
        for (size_t i = 0; i < saved_names_.size(); i++) {
            std::strcpy(Ship_classes[i].name, saved_names_[i].c_str());
        }
        Num_ship_classes = saved_count_;
    }
    ScopedShipClasses(const ScopedShipClasses &) = delete;
    ScopedShipClasses &operator=(const ScopedShipClasses &) = delete;

private:
    int saved_count_;
    std::vector<std::string> saved_names_;
};

}  // namespace testutil

#endif
