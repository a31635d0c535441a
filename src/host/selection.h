// Scope guards for the host's selection resources: a filter list from acutBuildList, released
// with acutRelRb, and a selection set from acedSSGet, freed with acedSSFree. Each releases its
// resource exactly once, on every path out of the scope.
#pragma once

#include "host/host.h"

namespace tvr {

// Copying is deleted: two guards would release one list twice.
class FilterList {
  public:
    explicit FilterList(resbuf* list) : list_(list) {}
    ~FilterList() {
        if (list_ != nullptr) acutRelRb(list_);
    }
    FilterList(const FilterList&) = delete;
    FilterList& operator=(const FilterList&) = delete;

    const resbuf* get() const { return list_; }

  private:
    resbuf* list_;
};

// A set that acedSSGet made (status RTNORM). Copying is deleted: two guards would free one
// set twice.
class SelectionSet {
  public:
    explicit SelectionSet(const ads_name set) : set_{set[0], set[1]} {}
    ~SelectionSet() { acedSSFree(set_); }
    SelectionSet(const SelectionSet&) = delete;
    SelectionSet& operator=(const SelectionSet&) = delete;

    const ads_name& get() const { return set_; }

  private:
    ads_name set_;
};

}  // namespace tvr
