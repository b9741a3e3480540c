-- Registers of the rest of the application that the module and the host checks read.

CREATE TABLE public.firma (
    naziv     varchar(35),
    adresa    varchar(30),
    mesto     varchar(30),
    sif_delat varchar(20),
    ziro      varchar(20),
    pib       varchar(13) PRIMARY KEY,
    reg_br    varchar(22),
    ziro1     varchar(20),
    naziv1    varchar(100),
    mat_br    varchar(13)
);

-- Unit types (host check check_tip_rj).
CREATE TABLE public.tip_rj (
    tip_rj varchar(30) PRIMARY KEY,
    naziv  varchar(35)
);

-- Goods types (host check check_tip_rob).
CREATE TABLE public.tip_rob (
    tip_rob varchar(4) PRIMARY KEY,
    naziv   varchar(35)
);

-- Units. komitent: the purchaser partner that owns the unit, if any.
CREATE TABLE public.rj (
    rj       varchar(4) PRIMARY KEY,
    naziv_rj varchar(35),
    tip_rj   varchar(30),
    komitent varchar(6)
);
CREATE INDEX rj_komitent_idx ON public.rj (komitent);
CREATE INDEX rj_tip_rj_idx ON public.rj (tip_rj);

-- Partners. u_pdv: in the VAT system; tip_kom: the unit the partner belongs to.
CREATE TABLE public.kom_sif (
    komitent varchar(6) PRIMARY KEY,
    naziv    varchar(35),
    naziv1   varchar(60),
    adresa   varchar(40),
    mesto    varchar(30),
    pib      varchar(13),
    bpg      varchar(14),
    u_pdv    boolean NOT NULL DEFAULT false,
    tip_kom  varchar(4)
);

-- Tariffs. pre_koef: share of VAT in an amount that includes VAT;
-- t_koef: VAT per unit of value without VAT.
CREATE TABLE public.tarife (
    t        varchar(4) PRIMARY KEY,
    naziv    varchar(35),
    stopa    numeric(5,2) NOT NULL DEFAULT 0,
    pre_koef numeric(12,6) NOT NULL DEFAULT 0,
    t_koef   numeric(12,6) NOT NULL DEFAULT 0
);

-- Goods. The shift flags decide the goods offered for purchase in the morning
-- and in the afternoon shift; goods that are not bought (processed goods,
-- material) carry neither.
CREATE TABLE public.rob_sif (
    roba             varchar(6) PRIMARY KEY,
    roba_naziv       varchar(45),
    jm               varchar(3),
    t                varchar(4),
    tip_rob          varchar(4),
    cena             numeric(15,2) NOT NULL DEFAULT 0,
    mp_cena          numeric(15,2) NOT NULL DEFAULT 0,
    konverzija_jm    numeric(15,5) NOT NULL DEFAULT 0,
    otkup_prepodne   boolean NOT NULL DEFAULT false,
    otkup_poslepodne boolean NOT NULL DEFAULT false
);

-- Chart of accounts. podvrsta: 3 and 4 import, 5 purchase from producers.
-- kom_konto / rob_konto mark the partner and the goods accounts that the
-- host account checks offer.
CREATE TABLE public.kon_plan (
    konto     varchar(8) PRIMARY KEY,
    naziv     varchar(60),
    podvrsta  integer,
    kom_konto boolean NOT NULL DEFAULT false,
    rob_konto boolean NOT NULL DEFAULT false
);

-- Document kinds; sifra "600" is the purchase, "605" goods processing.
CREATE TABLE public.vrste (
    vrsta varchar(4) PRIMARY KEY,
    sifra varchar(10) NOT NULL UNIQUE,
    naziv varchar(40)
);

-- Options of the application; the module reads stanje of id 44.
CREATE TABLE public.opcije (
    id     integer PRIMARY KEY,
    opis   varchar(100),
    stanje integer
);

-- Journal register of the rest of the application.
CREATE TABLE public.odrz_nal (
    nalog varchar(20) PRIMARY KEY,
    datum date,
    opis  varchar(100)
);
