#pragma once

// The simulator in a temporary folder and an HTTPS client holding the test company's
// certificate, with what the conformance tests of both layouts write their requests with.

#include <gtest/gtest.h>

#include <httplib.h>
#include <openssl/pem.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/qrcode_contingencia.h"
#include "cte/sefaz/sefaz_test_support.h"
#include "cte/sefaz/xml_signature.h"
#include "data_hora.h"
#include "simulador.h"
#include "support/temp_dir.h"

namespace simulador_teste {

inline constexpr const char* kNsCTe = "http://www.portalfiscal.inf.br/cte";
inline constexpr const char* kCNPJ = "11222333000181";

inline std::string substituir(std::string texto, const std::string& de, const std::string& para) {
    const auto pos = texto.find(de);
    EXPECT_NE(pos, std::string::npos) << de;
    if (pos != std::string::npos)
        texto.replace(pos, de.size(), para);
    return texto;
}

inline std::string comZeros(long long valor, std::size_t largura) {
    std::string texto = std::to_string(valor);
    return std::string(largura > texto.size() ? largura - texto.size() : 0, '0') + texto;
}

inline std::string semDeclaracao(std::string xml) {
    if (xml.starts_with("<?xml"))
        xml.erase(0, xml.find("?>") + 2);
    return xml;
}

inline std::string agora(std::time_t deslocamento = 0) {
    return simulador::DataHoraLocal(std::time(nullptr) + deslocamento);
}

// The text of the first element of that name.
inline std::string primeiro(const std::string& texto, const std::string& elemento) {
    std::smatch achado;
    if (std::regex_search(texto, achado, std::regex("<" + elemento + ">([^<]*)</" + elemento)))
        return achado[1];
    return "";
}

// Modulo 11 with weights 2 to 9 from the right, each character counting its code minus 48, as
// the layout defines the key's digit (a letter of an alphanumeric CNPJ: "A" is 17).
inline char digitoVerificador(const std::string& chave43) {
    int soma = 0;
    int peso = 2;
    for (auto c = chave43.rbegin(); c != chave43.rend(); ++c) {
        soma += (*c - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

// The fields a CT-e key encodes.
struct CamposChave {
    int cUF = 35;
    std::string dhEmi;
    std::string CNPJ = kCNPJ;
    int modelo = 57;
    int serie = 1;
    long long nCT = 1;
    int tpEmis = 1;
    std::string cCT = "12345678";

    std::string chave() const {
        const std::string semDigito = comZeros(cUF, 2) + dhEmi.substr(2, 2) + dhEmi.substr(5, 2) +
                                      CNPJ + comZeros(modelo, 2) + comZeros(serie, 3) +
                                      comZeros(nCT, 9) + std::to_string(tpEmis) + cCT;
        return semDigito + digitoVerificador(semDigito);
    }
};

// The fields of a case's CT-e, issued an hour ago: each case has a number of its own so that
// no two share a CT-e.
inline CamposChave camposDoCaso(const std::string& nome) {
    CamposChave campos;
    campos.dhEmi = agora(-3600);
    campos.nCT = 1000 + static_cast<long long>(std::hash<std::string>{}(nome) % 900000);
    return campos;
}

// What a faulty request got against what its case expects: the HTTP status, the status code
// (empty for a SOAP fault) and a part of the reason or fault, a reason in the manual's words.
inline void conferirRecusa(int http, const std::string& cStat, const std::string& texto,
                           int httpEsperado, const std::string& cStatEsperado,
                           const std::string& trecho) {
    EXPECT_EQ(http, httpEsperado) << texto;
    EXPECT_EQ(cStat, cStatEsperado) << texto;
    EXPECT_NE(texto.find(trecho), std::string::npos) << texto;
    if (!cStatEsperado.empty()) {
        EXPECT_EQ(texto.find("simulado"), std::string::npos) << "motivo do manual: " << texto;
    }
}

// An event of the fixture's emitter, as the client writes it in that layout; `detalhe` is the
// content of detEvento.
struct CamposEvento {
    std::string chave{};
    std::string tpEvento = "110111";
    int cOrgao = 35;
    int nSeq = 1;
    std::string dhEvento = agora();
    std::string detalhe{};
    std::optional<std::string> id{};
    std::string versao = "3.00";

    std::string xml() const {
        // The sequence takes two digits of the Id in 3.00, three in 4.00.
        const std::string seq = comZeros(nSeq, versao == "4.00" ? 3 : 2);
        return std::string("<eventoCTe xmlns=\"") + kNsCTe + "\" versao=\"" + versao +
               "\"><infEvento Id=\"" + id.value_or("ID" + tpEvento + chave + seq) + "\"><cOrgao>" +
               std::to_string(cOrgao) + "</cOrgao><tpAmb>2</tpAmb><CNPJ>" + kCNPJ +
               "</CNPJ><chCTe>" + chave + "</chCTe><dhEvento>" + dhEvento +
               "</dhEvento><tpEvento>" + tpEvento + "</tpEvento><nSeqEvento>" +
               std::to_string(nSeq) + "</nSeqEvento><detEvento versaoEvento=\"" + versao + "\">" +
               detalhe + "</detEvento></infEvento></eventoCTe>";
    }
};

inline std::string cancelamento(const std::string& nProt) {
    return "<evCancCTe><descEvento>Cancelamento</descEvento><nProt>" + nProt +
           "</nProt><xJust>Erro na digitacao do valor do frete</xJust></evCancCTe>";
}

// The EPEC of the fixture CT-e: its values, taker (the sender), modal and route.
inline std::string epec(const std::string& dhEmi) {
    return "<evEPECCTe><descEvento>EPEC</descEvento><xJust>Problemas de conexao com a "
           "internet</xJust><vICMS>180.00</vICMS><vTPrest>1500.00</vTPrest><vCarga>25000.00"
           "</vCarga><toma4><toma>0</toma><UF>SP</UF><CNPJ>22333444000181</CNPJ><IE>222333444555"
           "</IE></toma4><modal>01</modal><UFIni>SP</UFIni><UFFim>RJ</UFFim><tpCTe>0</tpCTe>"
           "<dhEmi>" +
           dhEmi + "</dhEmi></evEPECCTe>";
}

// A correction letter's detail, with the conditions of use the schema demands.
inline constexpr const char* kCartaCorrecao =
    "<evCCeCTe><descEvento>Carta de Correcao</descEvento><infCorrecao><grupoAlterado>ide"
    "</grupoAlterado><campoAlterado>natOp</campoAlterado><valorAlterado>PRESTACAO DE SERVICO"
    "</valorAlterado></infCorrecao><xCondUso>A Carta de Correcao e disciplinada pelo Art. 58-B "
    "do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de carta de correcao, para "
    "regularizacao de erro ocorrido na emissao de documentos fiscais relativos a prestacao de "
    "servico de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que "
    "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, "
    "quantidade, valor da prestacao;II - a correcao de dados cadastrais que implique mudanca do "
    "emitente, tomador, remetente ou do destinatario;III - a data de emissao ou de saida."
    "</xCondUso></evCCeCTe>";

class SimuladorEmTeste : public ::testing::Test {
  public:
    void SetUp() override {
        const auto& empresa = sefaz_testing::certificadoEmpresa();
        iniciar(empresa.arquivoAC,
                cte::sefaz::RepositorioCertificados(sefaz_testing::pastaCertificados())
                    .Carregar(empresa.NumeroSerie));
    }

    // A simulator of its own accepting the clients of `autoridades`, and a client of it that
    // signs and connects with `certificado`.
    void iniciar(const std::filesystem::path& autoridades,
                 std::shared_ptr<const cte::sefaz::Certificado> certificado) {
        const std::filesystem::path pasta = pasta_.caminho() / certificado->dados().CNPJ;
        cliente_.reset();
        simulador_.reset();
        pastaSimulador_ = pasta / "sefaz";
        simulador_ = std::make_unique<simulador::Simulador>(simulador::OpcoesSimulador{
            .pasta = pastaSimulador_,
            .autoridadeClientes = autoridades,
            .pastaSchemas = sefaz_testing::pastaSchemas(),
            .pastaSchemas400 = sefaz_testing::pastaSchemas().parent_path() / "V400",
            .segundosSemResposta = 5});
        certificado_ = std::move(certificado);
        // The HTTPS client takes the certificate and its key as PEM files.
        const std::filesystem::path pem = pasta / "cliente.pem";
        const std::filesystem::path chave = pasta / "cliente-chave.pem";
        std::FILE* arquivo = std::fopen(pem.c_str(), "w");
        PEM_write_X509(arquivo, certificado_->x509());
        std::fclose(arquivo);
        arquivo = std::fopen(chave.c_str(), "w");
        PEM_write_PrivateKey(arquivo, certificado_->chave(), nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(arquivo);
        cliente_ = std::make_unique<httplib::SSLClient>("127.0.0.1", simulador_->porta(),
                                                        pem.string(), chave.string());
        cliente_->set_ca_cert_path(simulador_->certificado().autoridade.string());
        cliente_->enable_server_certificate_verification(true);
        cliente_->set_read_timeout(20, 0);
    }

    std::string assinar(const std::string& xml, const char* elemento) const {
        return semDeclaracao(cte::sefaz::AssinarXml(xml, elemento, *certificado_));
    }

    // The fixture's QR code moved to `chave`, with the emitter's signature of the key for the
    // forms that carry one (EPEC, FS-DA), as the program writes it.
    std::string comQRCodeDaChave(const std::string& xml, const std::string& chave) const {
        const std::size_t inicio = xml.find("<qrCodCTe>") + std::string_view("<qrCodCTe>").size();
        std::string qrCode = xml.substr(inicio, xml.find("?chCTe=", inicio) - inicio) +
                             "?chCTe=" + chave + "&tpAmb=2";
        if (chave.size() == 44 && (chave[34] == '4' || chave[34] == '5'))
            qrCode += "&sign=" + cte::sefaz::AssinaturaQRCode(*certificado_, chave);
        return cte::sefaz::ComQRCode(xml, qrCode);
    }

    // A fixture CT-e (the key 35261211222333000181570010000001231123456788's) or CT-e OS (the
    // same key of model 67) with the key of `chave` and the fields of `ide`, changed by `mexer`
    // and signed.
    std::string conhecimento(std::string xml, const CamposChave& chave, const CamposChave& ide,
                             const std::function<void(std::string&)>& mexer) const {
        xml = semDeclaracao(std::move(xml));
        const std::string k = chave.chave();
        const std::string ki = ide.chave();
        xml = substituir(
            xml, "CTe35261211222333000181" + comZeros(chave.modelo, 2) + "0010000001231123456788",
            "CTe" + k);
        xml = substituir(xml, "<cUF>35</cUF>", "<cUF>" + std::to_string(ide.cUF) + "</cUF>");
        xml = substituir(xml, "<cCT>12345678</cCT>", "<cCT>" + ide.cCT + "</cCT>");
        xml =
            substituir(xml, "<serie>1</serie>", "<serie>" + std::to_string(ide.serie) + "</serie>");
        xml = substituir(xml, "<nCT>123</nCT>", "<nCT>" + std::to_string(ide.nCT) + "</nCT>");
        xml = substituir(xml, "<dhEmi>2026-12-14T10:30:00-03:00</dhEmi>",
                         "<dhEmi>" + ide.dhEmi + "</dhEmi>");
        xml = substituir(xml, "<tpEmis>1</tpEmis>",
                         "<tpEmis>" + std::to_string(ide.tpEmis) + "</tpEmis>");
        xml = substituir(xml, "<cDV>8</cDV>", "<cDV>" + ki.substr(43) + "</cDV>");
        xml = substituir(xml, "<CNPJ>11222333000181</CNPJ>", "<CNPJ>" + ide.CNPJ + "</CNPJ>");
        xml = comQRCodeDaChave(xml, k);
        if (mexer)
            mexer(xml);
        return assinar(xml, chave.modelo == 67 ? "CTeOS" : "CTe");
    }

  protected:
    testing_support::PastaTemporaria pasta_;
    std::filesystem::path pastaSimulador_;  // its state, table and scenario
    std::unique_ptr<simulador::Simulador> simulador_;
    std::shared_ptr<const cte::sefaz::Certificado> certificado_;
    std::unique_ptr<httplib::SSLClient> cliente_;
};

}  // namespace simulador_teste
