#pragma once

#include <string>

namespace cte::model {

// Address of a party (enderToma, enderReme, enderExped, enderReceb, enderDest). A foreign
// address has cMun 9999999.
struct Endereco {
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun{};  // IBGE municipality code
    std::string xMun;
    int CEP{};  // digits of the postal code
    std::string UF;
    int cPais{};
    std::string xPais;
};

struct EnderEmit {
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun{};
    std::string xMun;
    int CEP{};
    std::string UF;
    std::string fone;
};

struct Emit {
    std::string CNPJ;
    std::string IE;
    std::string IEST;
    std::string xNome;
    std::string xFant;
    EnderEmit enderEmit;
    // Tax regime, layout 4.00: 1 Simples Nacional, 2 its excess of the gross revenue sublimit,
    // 3 normal regime, 4 individual micro-entrepreneur; 0 not informed.
    int CRT = 0;
};

// Where the goods are collected (rem.locColeta) or delivered (dest.locEnt).
struct Local {
    std::string CNPJCPF;
    std::string xNome;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun{};
    std::string xMun;
    std::string UF;
};
using LocColeta = Local;
using LocEnt = Local;

// Sender.
struct Rem {
    std::string CNPJCPF;
    std::string IE;
    std::string xNome;
    std::string xFant;
    std::string fone;
    Endereco enderReme;
    std::string email;
    LocColeta locColeta;
};

// Dispatcher.
struct Exped {
    std::string CNPJCPF;
    std::string IE;
    std::string xNome;
    std::string fone;
    Endereco enderExped;
    std::string email;
};

// Receiver.
struct Receb {
    std::string CNPJCPF;
    std::string IE;
    std::string xNome;
    std::string fone;
    Endereco enderReceb;
    std::string email;
};

// Consignee.
struct Dest {
    std::string CNPJCPF;
    std::string IE;
    std::string xNome;
    std::string fone;
    std::string ISUF;
    Endereco enderDest;
    std::string email;
    LocEnt locEnt;
};

// Taker of a CT-e OS (model 67).
struct Toma {
    std::string CNPJCPF;
    std::string IE;
    std::string xNome;
    std::string xFant;
    std::string fone;
    Endereco enderToma;
    std::string email;
};

// A party allowed to download the XML.
struct AutXMLCollectionItem {
    std::string CNPJCPF;
};

}  // namespace cte::model
