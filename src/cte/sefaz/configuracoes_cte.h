#pragma once

#include "cte/model/enumerations.h"
#include "cte/xml/gerar_xml_conhecimento.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cte::sefaz {

enum class ModeloCTe { moCTe, moCTeOS };
enum class VersaoCTe { ve200, ve300, ve400 };
// TLS protocol choice; LT_all lets the library negotiate the best one both sides offer.
enum class TipoSSL { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_SSHv2 };

// "CTe" or "CTeOS": section prefix of the endpoint table and folder name.
const char* NomeModeloDF(ModeloCTe modelo);
// 2.00, 3.00 or 4.00.
double NumeroVersaoDF(VersaoCTe versao);

struct GeralConfCTe {
    ModeloCTe ModeloDF = ModeloCTe::moCTe;
    VersaoCTe VersaoDF = VersaoCTe::ve200;
    model::TipoEmissao FormaEmissao = model::TipoEmissao::teNormal;
    bool Salvar = true;  // keep each request and answer body as a file
    bool ExibirErroSchema = true;
    std::string FormatoAlerta;  // empty: the generator's default
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;
};

class WebServicesConf {
  public:
    // An unknown abbreviation is ignored: the previous state stays.
    void setUF(std::string_view uf);
    const std::string& UF() const { return uf_; }
    int UFCodigo() const { return ufCodigo_; }

    // Values below 1000 ms read as 1000.
    void setIntervaloTentativas(int ms) { intervaloTentativas_ = ms; }
    int IntervaloTentativas() const {
        return intervaloTentativas_ < 1000 ? 1000 : intervaloTentativas_;
    }

    model::TipoAmbiente Ambiente = model::TipoAmbiente::taHomologacao;
    bool Visualizar = false;
    bool Salvar = false;          // keep each SOAP envelope sent and received as a file
    int AguardarConsultaRet = 0;  // ms
    bool AjustaAguardaConsultaRet = false;
    int Tentativas = 5;
    int TimeOut = 5000;  // ms: connect, and at most that long without a byte moving
    // ms the whole call may take however steadily bytes trickle in; 0: three times TimeOut.
    int PrazoTotal = 0;
    std::size_t TamanhoMaximoResposta = 16 * 1024 * 1024;  // bytes of one answer body
    bool TimeOutPorThread = false;
    std::string ProxyHost;
    std::string ProxyPort;
    std::string ProxyUser;
    std::string ProxyPass;  // never logged
    TipoSSL SSLType = TipoSSL::LT_all;
    std::string QuebradeLinha = "|";
    std::string ResourceName = "CTeServicos";

    // Trust of the authority's server certificate. The system bundle is used unless switched
    // off; ArquivoCAs adds a PEM bundle (the ICP-Brasil chain) when set. A server that does not
    // verify is always an error.
    bool UsarCAsDoSistema = true;
    std::string ArquivoCAs;

  private:
    std::string uf_ = "SP";
    int ufCodigo_ = 35;
    int intervaloTentativas_ = 1000;
};

// The certificate is found in the store by its serial (a PFX file or bytes are never used).
struct CertificadosConf {
    std::string NumeroSerie;
    bool VerificarValidade = true;  // refuse to send with an expired certificate
};

// Steps that make the folder of a kept file, in the order they are applied.
enum class TagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral };

struct ArquivosConfCTe {
    std::string PathSalvar;  // empty: program folder + "Docs"
    std::string PathSchemas;
    std::string IniServicos;  // empty: program folder + ResourceName + ".ini"
    bool Salvar = true;       // keep signed CT-e and processed documents
    bool SalvarApenasCTeProcessados = false;
    std::string PathCTe;
    std::string PathEvento;
    std::string PathInu;
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes = false;
    bool SepararPorDia = false;
    bool AdicionarLiteral = false;
    bool EmissaoPathCTe = false;
    bool NormatizarMunicipios = false;
    std::string PathArquivoMunicipios;
    std::vector<TagOrdenacaoPath> OrdenacaoPath = {
        TagOrdenacaoPath::opCNPJ, TagOrdenacaoPath::opModelo, TagOrdenacaoPath::opData,
        TagOrdenacaoPath::opLiteral};
};

// The configuration object of the CT-e component: what every service call reads.
struct ConfiguracoesCTe {
    GeralConfCTe Geral;
    WebServicesConf WebServices;
    CertificadosConf Certificados;
    ArquivosConfCTe Arquivos;

    // Arquivos.PathSalvar or its default, with a trailing separator.
    std::string PathSalvar() const;
    // Arquivos.IniServicos or its default.
    std::string IniServicos() const;
    // The writer's options for each document the component builds.
    xml::ConfiguracaoGeracao Geracao() const;
};

}  // namespace cte::sefaz
