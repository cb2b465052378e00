// The built-in unit and radio network queries: their classes and the query texts.
#pragma once

#include "QueryConfigObjList.h"

#include <QString>

#include <cstdint>
#include <memory>

// Queries over the units of a project.
class TQueryUnits : public TConfigObjListQuery {
    T_DECLARE_CLASS(TQueryUnits)
};

// The gateway units of a unit list.
class TUnitsGatewayQuery : public TQueryUnits {
    T_DECLARE_CLASS(TUnitsGatewayQuery)
};

// A text written as an XML attribute value: & < > " ' escaped.
QString XmlAttributeText(const QString& text);

// The queries; the caller owns them. Each is made from its built-in text; none is executed.
std::unique_ptr<TUnitsGatewayQuery> CreateUnitsGatewayQuery(TObject* owner, TObject* units);
std::unique_ptr<TConfigObjListQuery> CreateUnitsByRadioAddressQuery(TObject* owner, TObject* units);
std::unique_ptr<TConfigObjListQuery> CreateRadioListOnNetworkQuery(TObject* owner, TObject* network);
std::unique_ptr<TConfigObjListQuery> CreateRadioNetworkOfUnitQuery(TObject* owner, TObject* unit);
std::unique_ptr<TConfigObjListQuery> CreateMatchingRadioNetworksQuery(TObject* owner, TObject* unit,
                                                                      int networkType, const QString& locale,
                                                                      std::uint32_t address);
std::unique_ptr<TConfigObjListQuery> CreateMatchingMeshNetworksQuery(TObject* owner, TObject* unit,
                                                                     int networkType, const QString& locale,
                                                                     std::uint32_t address);
std::unique_ptr<TConfigObjListQuery> CreateRadioNetworkByIDQuery(TObject* owner, TObject* unit,
                                                                 const QString& networkID);

// The texts themselves, with their values inserted.
QString UnitsGatewayQueryText();
QString UnitsByRadioAddressQueryText();
QString RadioListOnNetworkQueryText();
QString RadioNetworkOfUnitQueryText();
QString MatchingRadioNetworksQueryText(int networkType, const QString& locale, std::uint32_t address);
QString MatchingMeshNetworksQueryText(int networkType, const QString& locale, std::uint32_t address);
QString RadioNetworkByIDQueryText(const QString& networkID);
