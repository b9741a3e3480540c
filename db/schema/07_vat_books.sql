-- VAT books and the calculation tables of the rest of the application.

-- Rows are written by position (no column list), so the first 22 columns keep
-- this order; the row id comes last and takes its default.
CREATE TABLE public.k_pdvu (
    dokument        varchar(15),
    vrsta           varchar(4),
    datum           date,
    konto           varchar(8),
    komitent        varchar(6),
    rn              varchar(10),
    nalog           varchar(20),
    datum2          date,
    dpo             date,
    naziv           varchar(20),
    pib             varchar(13),
    ukupno          numeric(15,2),
    oslobodjeno     numeric(15,2),
    uvoz_bez_pdv    numeric(15,2),
    naknada_bez_pdv numeric(15,2),
    pdv             numeric(15,2),
    pdv_odbiti      numeric(15,2),
    pdv_ne_odbiti   numeric(15,2),
    uvoz_vred       numeric(15,2),
    uvoz_pdv        numeric(15,2),
    otkup_vred      numeric(15,2),
    otkup_pdv       numeric(15,2),
    auto_id         bigserial PRIMARY KEY
);
CREATE INDEX k_pdvu_dokument_idx ON public.k_pdvu (dokument, vrsta, datum, nalog);

-- Working copy with the same layout.
CREATE TABLE public.k_pdvu_temp (
    dokument        varchar(15),
    vrsta           varchar(4),
    datum           date,
    konto           varchar(8),
    komitent        varchar(6),
    rn              varchar(10),
    nalog           varchar(20),
    datum2          date,
    dpo             date,
    naziv           varchar(20),
    pib             varchar(13),
    ukupno          numeric(15,2),
    oslobodjeno     numeric(15,2),
    uvoz_bez_pdv    numeric(15,2),
    naknada_bez_pdv numeric(15,2),
    pdv             numeric(15,2),
    pdv_odbiti      numeric(15,2),
    pdv_ne_odbiti   numeric(15,2),
    uvoz_vred       numeric(15,2),
    uvoz_pdv        numeric(15,2),
    otkup_vred      numeric(15,2),
    otkup_pdv       numeric(15,2),
    auto_id         bigserial PRIMARY KEY
);
CREATE INDEX k_pdvu_temp_dokument_idx ON public.k_pdvu_temp (dokument, vrsta, datum, nalog);

-- Written by position as well: 19 columns, then the row id.
CREATE TABLE public.k_pdvi (
    dokument  varchar(15),
    vrsta     varchar(4),
    datum     date,
    konto     varchar(8),
    komitent  varchar(6),
    broj_dok  varchar(15),
    nalog     varchar(20),
    dpo       date,
    iznos1    numeric(15,2),
    iznos2    numeric(15,2),
    iznos3    numeric(15,2),
    iznos4    numeric(15,2),
    iznos5    numeric(15,2),
    rb12      numeric(15,2),
    rb13      numeric(15,2),
    rb14      numeric(15,2),
    rb15      numeric(15,2),
    rb16      numeric(15,2),
    rb17      numeric(15,2),
    auto_id   bigserial PRIMARY KEY
);
CREATE INDEX k_pdvi_dokument_idx ON public.k_pdvi (dokument, vrsta, datum, nalog);

-- The calculation of a purchase carries the purchase document's own key.
CREATE TABLE public.vp_kal (
    dokument    varchar(15) NOT NULL,
    vrsta       varchar(4) NOT NULL,
    godina      integer NOT NULL,
    datum       date,
    nalog       varchar(20),
    vrsta_ulaza integer,
    konto       varchar(8),
    komitent    varchar(6),
    rn          varchar(10),
    dat_rn      date,
    PRIMARY KEY (dokument, vrsta, godina)
);

CREATE TABLE public.vp_kal1 (
    auto_id  bigserial PRIMARY KEY,
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    s_nab    numeric(15,3),
    s_pdv    numeric(15,3),
    pdv_moze boolean,
    stopa    numeric(5,2),
    t        varchar(4),
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.vp_kal
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX vp_kal1_dokument_idx ON public.vp_kal1 (dokument, vrsta, godina);

-- Service lines.
CREATE TABLE public.vp_kalu (
    auto_id  bigserial PRIMARY KEY,
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    vrednost numeric(15,2),
    pdv      numeric(15,2),
    pdv_moze boolean,
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.vp_kal
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX vp_kalu_dokument_idx ON public.vp_kalu (dokument, vrsta, godina);

-- Costs.
CREATE TABLE public.vp_kalk (
    auto_id  bigserial PRIMARY KEY,
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    konto    varchar(8),
    komitent varchar(6),
    rn       varchar(10),
    dpo      date,
    vrednost numeric(15,2),
    pdv      numeric(15,2),
    pdv_moze boolean,
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.vp_kal
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX vp_kalk_dokument_idx ON public.vp_kalk (dokument, vrsta, godina);

-- Advance invoices.
CREATE TABLE public.vp_kalav (
    auto_id  bigserial PRIMARY KEY,
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    konto    varchar(8),
    komitent varchar(6),
    rn       varchar(10),
    dpo      date,
    vrednost numeric(15,2),
    pdv      numeric(15,2),
    pdv_moze boolean,
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.vp_kal
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX vp_kalav_dokument_idx ON public.vp_kalav (dokument, vrsta, godina);

-- Customs costs.
CREATE TABLE public.vp_kal_car (
    auto_id  bigserial PRIMARY KEY,
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    konto    varchar(8),
    komitent varchar(6),
    rn       varchar(10),
    dpo      date,
    vrednost numeric(15,2),
    pdv      numeric(15,2),
    pdv_moze boolean,
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.vp_kal
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX vp_kal_car_dokument_idx ON public.vp_kal_car (dokument, vrsta, godina);

-- The costs grouped by account and partner per calculation, derived so it
-- cannot drift from the costs themselves.
CREATE VIEW public.vp_kalk_group AS
SELECT dokument, vrsta, godina, konto, komitent
  FROM public.vp_kalk
 GROUP BY dokument, vrsta, godina, konto, komitent;
