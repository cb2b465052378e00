/*
 * Keeps one program-wide adder in a function-local static, so it exists, empty, from the first
 * call on.
 */
#include "ObjectTreeNodes.h"

namespace {

TTreeViewDefinitionsAdder& Adder() {
    static TTreeViewDefinitionsAdder adder;
    return adder;
}

} // namespace

void SetTreeViewDefinitionsAdder(TTreeViewDefinitionsAdder adder) {
    Adder() = std::move(adder);
}

const TTreeViewDefinitionsAdder& TreeViewDefinitionsAdder() {
    return Adder();
}
