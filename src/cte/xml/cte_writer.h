#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cte/model/cte.h"
#include "cte/xml/fuso_horario.h"
#include "cte/xml/municipios_ibge.h"
#include "cte/xml/xml_generator.h"

namespace cte::xml {

inline constexpr std::string_view kNamespaceCTe = "http://www.portalfiscal.inf.br/cte";
inline constexpr std::string_view kNomeHomologacao =
    "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

// When the Signature group held by the document is written.
enum class TipoGerarTagAssinatura {
    taNunca,
    taSempre,
    taSomenteSeAssinada,       // digest, signature value and certificate all filled
    taSomenteParaNaoAssinada,  // all three empty
};

struct CTeWOpcoes {
    bool AjustarTagNro = true;  // "7" -> "007", "12" -> "012"
    bool NormatizarMunicipios = false;
    std::string PathArquivoMunicipios;  // empty: "MunIBGE" in the program's folder
    TipoGerarTagAssinatura GerarTagAssinatura = TipoGerarTagAssinatura::taSomenteSeAssinada;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
};

// Writes one CT-e (model 57) or CT-e OS (model 67) as the XML of layout 3.00, or 4.00 when
// infCTe.versao says so, wrapped with its protocol once processed. Bad content never raises: it
// becomes alert lines in the generator's ListaDeAlertas, and the element is still written.
class CTeW {
  public:
    explicit CTeW(model::CTe& cte) : cte_(cte) {}

    Gerador gerador;
    CTeWOpcoes Opcoes;

    // Writes into gerador.ArquivoFormatoXML (cleared first, as are the alerts); true when no
    // alert was raised. Sets infCTe.Id, ide.cDV and ide.cCT from the key, and removes from
    // autXML the entries that repeat a party's document. The UTC offsets follow the process
    // time-zone setting read at the start.
    bool GerarXml();

  private:
    // Frame, signature and protocol.
    void gerarChave();
    void gerarInfCte();
    void gerarInfCTeSupl();
    void gerarAssinatura();
    void gerarProtocolo();
    bool assinaturaCompleta() const;
    bool assinaturaVazia() const;
    void gerarBase64(std::string_view tag, std::string_view valor, std::string_view descricao);

    // ide, compl, emit and the parties.
    void gerarIde();
    void gerarMunicipioIde(std::string_view sufixo, int cMun, const std::string& xMun,
                           const std::string& UF, bool obrigatorio);
    void gerarToma03();
    void gerarToma4();
    void gerarCompl();
    void gerarFluxo();
    void gerarEntrega();
    void gerarObservacoes(std::string_view grupo,
                          const model::Collection<model::ObsCollectionItem>&, int maximoTexto);
    void gerarEmit();
    void gerarRem();
    void gerarExped();
    void gerarReceb();
    void gerarDest();
    void gerarToma();

    // Rules shared by the groups.
    void gerarEndereco(std::string_view grupo, const model::Endereco& endereco);
    // xLgr to UF, the part of an address the emitter's shares.
    void gerarCamposEndereco(const model::Endereco& endereco, int maximoLogradouro);
    void gerarDocumentoParte(std::string_view documento, int codigoPais);
    void gerarIE(std::string_view ie);
    void gerarFone(std::string_view fone, bool obrigatorio = false);
    void gerarNomeParte(const std::string& nome);
    void gerarDataHora(std::string_view tag, platform::TDateTime data, int ocorrencias,
                       std::string_view descricao);
    void conferirMunicipio(std::string_view tag, int codigo);
    void conferirUF(std::string_view tag, std::string_view uf);
    void gerarChaveReferenciada(std::string_view tag, std::string_view chave,
                                std::string_view descricao, int ocorrencias = 1);
    // A key of 44 characters, its letters kept (an alphanumeric CNPJ), as written, unchecked.
    void gerarCampoChave(std::string_view tag, const std::string& caracteres, int ocorrencias,
                         std::string_view descricao);
    void alertarOcorrencias(std::string_view tag, std::size_t quantidade, int maximo);
    void normatizarMunicipio(model::Endereco& endereco);
    bool homologacao() const;
    bool modeloOS() const { return cte_.ide.modelo == 67; }
    // "3.00" or "4.00": the root, modal and protocol attributes.
    std::string_view versaoLeiaute() const { return versao400_ ? "4.00" : "3.00"; }

    // Values and taxes.
    void gerarVPrest();
    void gerarImp();
    void gerarICMS();
    void gerarICMSUFFim();
    void gerarInfTribFed();

    // What layout 4.00 adds: the IBS and CBS; and the annulment it no longer has.
    void gerarIBSCBS();
    void conferirTipoCTe400();

    // Documents and the parts of a normal, complement or annulment CT-e.
    void gerarInfCTeNorm();
    void gerarInfCarga();
    void gerarInfDoc();
    void gerarUnidades(const model::Collection<model::InfUnidTranspCollectionItem>& transporte,
                       const model::Collection<model::InfUnidCargaCollectionItem>& carga);
    void gerarUnidadesCarga(const model::Collection<model::InfUnidCargaCollectionItem>& carga);
    void gerarDocAnt();
    void gerarSeg();
    void gerarVeicNovos();
    void gerarCobr();
    void gerarInfCteSub();
    void gerarInfGlobalizado();
    void gerarInfServVinc();
    void gerarInfCteComp();
    void gerarInfCteAnu();
    void gerarAutXML();
    void gerarInfRespTec();

    // Modals.
    void gerarInfModal();
    void gerarRodo();
    void gerarAereo();
    void gerarAquav();
    void gerarFerrov();
    void gerarDuto();
    void gerarMultimodal();

    // CT-e OS.
    void gerarInfCTeNormOS();
    void gerarRodoOS();
    void gerarInfFretamento();

    void campo(TipoCampo tipo, std::string_view tag, int minimo, int maximo, int ocorrencias,
               const ValorCampo& valor, std::string_view descricao = {});

    model::CTe& cte_;
    bool versao200_ = false;
    bool versao400_ = false;
    TimeZoneConf fuso_;
    std::optional<MunicipiosIBGE> municipios_;  // with NormatizarMunicipios
};

}  // namespace cte::xml
