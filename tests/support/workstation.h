#pragma once
// A second workstation in the same process: its own connection, which sqlca() answers while
// the test acts there. Windows opened inside run() bind their data views to it.
#include <utility>

#include "host/db/transaction.h"

namespace otkup::testing {

class workstation {
public:
    explicit workstation(const std::string& conninfo);
    ~workstation();
    host::transaction& tx() { return tx_; }
    template <class F>
    decltype(auto) run(F&& f) {
        struct back {
            host::transaction* before;
            ~back() { host::use_sqlca(before); }
        } b{host::use_sqlca(&tx_)};
        return std::forward<F>(f)();
    }

private:
    host::transaction tx_;
};

}  // namespace otkup::testing
