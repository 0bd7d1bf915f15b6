/*
 * Turns a request with a dispatch id and loosely typed arguments into a typed call of IWeb_OCD.
 * Templates derive the argument kinds from each method's signature, so the table cannot drift from
 * the interface. InvokeWeb_OCD finds the entry, checks number and kinds, and then runs the entry's
 * Call, which unpacks the arguments, calls the method and packs the results. The check must come
 * first, because the unpacking relies on it.
 */
#include "Web_OCDInvoke.h"

#include <tuple>
#include <type_traits>
#include <utility>

#include "Translation.h"

namespace kelmoria::katalia {

namespace {

using rpc::TRpcValue;

// Matches the exact type, reference and const included. A parameter type not named here stops the
// build instead of failing at run time.
template <class A>
constexpr TArgKind KindOf() {
  if constexpr (std::is_same_v<A, const std::string&>) return TArgKind::InText;
  else if constexpr (std::is_same_v<A, std::int32_t>) return TArgKind::InInt;
  else if constexpr (std::is_same_v<A, std::string&>) return TArgKind::OutText;
  else {
    static_assert(std::is_same_v<A, TOleBytes&>);
    return TArgKind::OutBytes;
  }
}

// The type that holds an argument during the call: the parameter type without its reference, so
// that the method can bind to a real object.
template <class A>
using Storage = std::conditional_t<std::is_same_v<A, std::int32_t>, std::int32_t,
                                   std::conditional_t<std::is_same_v<A, TOleBytes&>, TOleBytes, std::string>>;

// Out arguments are left at their empty start value, whatever the caller sent in their place.
// std::get throws when the kind is wrong, so KindFits must have passed before.
template <class S>
void Load(S& slot, TArgKind kind, const TRpcValue& v) {
  if constexpr (std::is_same_v<S, std::int32_t>) {
    slot = std::get<std::int32_t>(v);
  } else if constexpr (std::is_same_v<S, std::string>) {
    if (kind != TArgKind::OutText) slot = std::get<std::string>(v);
  }
}

// Missing bytes become Empty, while an empty text stays a text. The slot is moved from and must
// not be read again.
template <class S>
TRpcValue Store(S& slot) {
  if constexpr (std::is_same_v<S, TOleBytes>) {
    if (!slot) return std::monostate{};
    return std::move(*slot);
  } else {
    return std::move(slot);
  }
}

template <class... A, std::size_t... I>
TOcdResult CallWith(IWeb_OCD& m, TOcdResult (IWeb_OCD::*fn)(A...), const std::vector<TArgKind>& kinds,
                    std::vector<TRpcValue>& args, std::index_sequence<I...>) {
  // One slot per parameter. For ocdXCFResource positions 0 to 2 are filled from args, and 3 and 4
  // start empty and are the ones written back. The write-back also happens when the method reports
  // a failure.
  std::tuple<Storage<A>...> slots;
  (Load(std::get<I>(slots), kinds[I], args[I]), ...);
  TOcdResult r = (m.*fn)(std::get<I>(slots)...);
  ((kinds[I] == TArgKind::InText || kinds[I] == TArgKind::InInt ? void()
                                                                 : void(args[I] = Store(std::get<I>(slots)))),
   ...);
  return r;
}

// inOut: the last text argument carries the caller's document.
template <class... A>
TMethodInfo Method(std::int32_t id, const char* name, TOcdResult (IWeb_OCD::*fn)(A...), bool inOut = false) {
  // The signature cannot tell out from in/out, as both are std::string&, so the flag corrects the
  // last kind. It must be set before the lambda copies kinds, or Load would drop the caller's
  // document.
  std::vector<TArgKind> kinds{KindOf<A>()...};
  if (inOut) kinds.back() = TArgKind::InOutText;
  auto call = [fn, kinds](IWeb_OCD& m, std::vector<TRpcValue>& args) {
    return CallWith(m, fn, kinds, args, std::index_sequence_for<A...>{});
  };
  return {id, name, kinds, call};
}

// One name gives the id, the text and the method pointer, so they cannot be mismatched. The ##
// drops the comma when no flag is given.
#define KATALIA_METHOD(name, ...) Method(dispid::name, #name, &IWeb_OCD::name, ##__VA_ARGS__)

std::vector<TMethodInfo> BuildTable() {
  return {
      KATALIA_METHOD(ocdGetManufacturer),
      KATALIA_METHOD(ocdGetXCFCatalog),
      KATALIA_METHOD(ocdXCFResource),
      KATALIA_METHOD(ocdGetManufacturerLogo),
      KATALIA_METHOD(ocdGetArticleBasics),
      KATALIA_METHOD(ocdGetArticleRelationObj),
      KATALIA_METHOD(ocdGetArticleProperties),
      KATALIA_METHOD(ocdGetSerie),
      KATALIA_METHOD(ocdGetArticleArtBase),
      KATALIA_METHOD(ocdGetExternalTable, true),
      KATALIA_METHOD(odbGetArticle2TypeMap),
      KATALIA_METHOD(odbGet3D),
      KATALIA_METHOD(odbGet2D),
      KATALIA_METHOD(odbFuncs),
      KATALIA_METHOD(odbGraphics, true),
      KATALIA_METHOD(ocdGetArticleScheme),
      KATALIA_METHOD(odbBitmaps, true),
      KATALIA_METHOD(odbLayers, true),
      KATALIA_METHOD(odbPreviewTexture),
      KATALIA_METHOD(ocdGetArticleSearch),
      KATALIA_METHOD(odbProgInfo),
      KATALIA_METHOD(odbGetArticleLayers),
      KATALIA_METHOD(pprPriceProfile, true),
      KATALIA_METHOD(odbGraphicVersion),
      KATALIA_METHOD(tarvikGetEcho),
      KATALIA_METHOD(ocdGetArticlePricesDB14),
      KATALIA_METHOD(ocdGetManufacturerDB15),
      KATALIA_METHOD(ocdGetXCFCatalog2),
      KATALIA_METHOD(ocdXCFResource2),
      KATALIA_METHOD(ocdGetRounding),
      KATALIA_METHOD(ocdGetUserMessage),
      KATALIA_METHOD(ocdGetText),
      KATALIA_METHOD(ocdGetManufacturerDB15_V2),
      KATALIA_METHOD(ocdGetManufacturerDates),
      KATALIA_METHOD(ocdXCFResources),
      KATALIA_METHOD(odbGetMaterials, true),
      KATALIA_METHOD(odbGetBitmaps, true),
      KATALIA_METHOD(odbGet2D_V2),
      KATALIA_METHOD(odbGet3D_V2),
      KATALIA_METHOD(odbFuncs_V2),
      KATALIA_METHOD(odbGraphics_V2, true),
      KATALIA_METHOD(odbPreviewTexture_V2),
      KATALIA_METHOD(mtGetData),
      KATALIA_METHOD(Get_DBPath),
      KATALIA_METHOD(ocdGetSerie_V2),
  };
}

#undef KATALIA_METHOD

// Out arguments fit with any content, since their value is not read.
bool KindFits(TArgKind kind, const TRpcValue& v) {
  switch (kind) {
    case TArgKind::InText:
    case TArgKind::InOutText: return std::holds_alternative<std::string>(v);
    case TArgKind::InInt: return std::holds_alternative<std::int32_t>(v);
    default: return true;
  }
}

}  // namespace

// Built on the first call, which C++ makes safe for several threads, and constant afterwards, so
// pointers into it stay valid.
const std::vector<TMethodInfo>& Web_OCDMethods() {
  static const std::vector<TMethodInfo> table = BuildTable();
  return table;
}

const TMethodInfo* FindWeb_OCDMethod(std::int32_t dispId) {
  for (const auto& m : Web_OCDMethods())
    if (m.DispId == dispId) return &m;
  return nullptr;
}

rpc::TRpcAnswer InvokeWeb_OCD(IWeb_OCD& module, const rpc::TRpcRequest& request) {
  rpc::TRpcAnswer answer;
  const TMethodInfo* m = FindWeb_OCDMethod(request.DispId);
  if (!m) {
    answer.Code = rpc::kRpcUnknownMethod;
    answer.Message = _("Unbekannte Methode: ") + std::to_string(request.DispId);
    return answer;
  }
  // Must come before the loop below, which reads request.Args by the positions of the table.
  if (request.Args.size() != m->Args.size()) {
    answer.Code = rpc::kRpcBadParamCount;
    answer.Message = _("Falsche Anzahl von Argumenten für ") + m->Name;
    return answer;
  }
  for (std::size_t i = 0; i < m->Args.size(); ++i) {
    if (!KindFits(m->Args[i], request.Args[i])) {
      answer.Code = rpc::kRpcTypeMismatch;
      // Positions are reported from 1, so index 0 appears as (1).
      answer.Message = _("Falsche Art eines Arguments für ") + m->Name + " (" + std::to_string(i + 1) + ")";
      return answer;
    }
  }
  // Works on a copy: the request stays unchanged, and the answer holds the in arguments beside the
  // results.
  answer.Args = request.Args;
  TOcdResult r = m->Call(module, answer.Args);
  answer.Code = r.Code;
  answer.Message = std::move(r.Message);
  return answer;
}

}  // namespace kelmoria::katalia
