#include "XMLConfig.h"

T_DEFINE_CLASS(TXMLConfig, TXMLBase)

TXMLConfig::TXMLConfig(TObject* owner) : TXMLBase(owner) {}

TXMLConfig* AsXMLConfig(TObject* object) {
    return AsClassOrNull<TXMLConfig>(object);
}
