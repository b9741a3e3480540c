#pragma once
// What a subsystem's write action did. Only `done` wrote anything; each action says whether it
// commits. On `failed` the error is in the transaction (reported by of_check) and nothing of the
// action is kept.
namespace otkup {

enum class action_outcome {
    done,     // written
    posted,   // refused: the document is posted (nothing written)
    exists,   // refused: a row with that key is there already (nothing written)
    missing,  // refused: no such row (nothing written)
    failed    // a statement or the commit failed
};

}  // namespace otkup
