// A CT-e issued in EPEC against the EPEC that declared it.
#include "epec_declarado.h"

#include "data_hora.h"
#include "documento_xml.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace simulador {

namespace {

// In cents, so "180.00" and "180" are the same value; an absent value is zero.
long long centavos(const std::string& texto) {
    return std::llround(std::strtod(texto.c_str(), nullptr) * 100);
}

// The CT-e's own ICMS: of the tax, retained, or due to another state.
std::string icmsDoConhecimento(xmlNodePtr infCte) {
    xmlNodePtr icms = Procurar(Procurar(infCte, "imp"), "ICMS");
    for (const char* campo : {"vICMS", "vICMSSTRet", "vICMSOutraUF"})
        if (xmlNodePtr valor = Procurar(icms, campo))
            return Texto(valor, campo);
    return "";
}

struct Tomador {
    std::string toma, documento, IE;
    bool operator==(const Tomador&) const = default;
};

// The taker as the CT-e names it: one of its four parties (toma3) or another one (toma4).
Tomador tomadorDoConhecimento(xmlNodePtr infCte) {
    xmlNodePtr ide = Procurar(infCte, "ide");
    if (xmlNodePtr outro = Procurar(ide, "toma4"))
        return {Texto(outro, "toma"), Texto(outro, "CNPJ") + Texto(outro, "CPF"),
                Texto(outro, "IE")};
    const std::string toma = Texto(Procurar(ide, "toma3"), "toma");
    constexpr const char* kPartes[] = {"rem", "exped", "receb", "dest"};
    const int papel = toma.size() == 1 ? toma[0] - '0' : -1;
    xmlNodePtr parte = papel >= 0 && papel < 4 ? Procurar(infCte, kPartes[papel]) : nullptr;
    return {toma, Texto(parte, "CNPJ") + Texto(parte, "CPF"), Texto(parte, "IE")};
}

}  // namespace

int DivergenciaDoEPEC(xmlNodePtr infCte, xmlNodePtr procEvento) {
    xmlNodePtr ide = Procurar(infCte, "ide");
    xmlNodePtr epec = Procurar(procEvento, "evEPECCTe");
    xmlNodePtr tomaEPEC = Procurar(epec, "toma4");
    if (Texto(ide, "tpCTe") != "0")
        return 720;
    if (centavos(icmsDoConhecimento(infCte)) != centavos(Texto(epec, "vICMS")) ||
        centavos(Texto(Procurar(infCte, "vPrest"), "vTPrest")) !=
            centavos(Texto(epec, "vTPrest")) ||
        centavos(Texto(Procurar(infCte, "infCarga"), "vCarga")) != centavos(Texto(epec, "vCarga")))
        return 642;
    const Tomador declarado{Texto(tomaEPEC, "toma"),
                            Texto(tomaEPEC, "CNPJ") + Texto(tomaEPEC, "CPF"),
                            Texto(tomaEPEC, "IE")};
    if (tomadorDoConhecimento(infCte) != declarado)
        return 643;
    if (Texto(ide, "modal") != Texto(epec, "modal"))
        return 644;
    if (Texto(ide, "UFIni") != Texto(epec, "UFIni") || Texto(ide, "UFFim") != Texto(epec, "UFFim"))
        return 645;
    const auto emissao = LerDataHora(Texto(ide, "dhEmi"));
    const auto registro = LerDataHora(Texto(Procurar(procEvento, "retEventoCTe"), "dhRegEvento"));
    if (emissao && registro && *emissao > *registro)
        return 697;
    if (emissao != LerDataHora(Texto(epec, "dhEmi")))
        return 756;
    return 0;
}

}  // namespace simulador
