-- Invoices, the partner ledger and credit notes of the rest of the
-- application, and the goods lists of the two shifts.

-- Goods invoices (advances in goods).
CREATE TABLE public.fak_rob (
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    komitent varchar(6),
    datum    date,
    status   integer DEFAULT 1,
    PRIMARY KEY (dokument, vrsta, godina)
);
CREATE INDEX fak_rob_komitent_idx ON public.fak_rob (komitent, datum);

CREATE TABLE public.fak_rob1 (
    auto_id  bigserial PRIMARY KEY,
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    roba     varchar(6),
    kolicina numeric(15,3),
    cena     numeric(15,3),
    vrednost numeric(15,2),
    pdv      numeric(15,2),
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.fak_rob
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX fak_rob1_dokument_idx ON public.fak_rob1 (dokument, vrsta, godina);

-- Service invoices (advances in services).
CREATE TABLE public.fak_usl (
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    komitent varchar(6),
    datum    date,
    status   integer DEFAULT 1,
    PRIMARY KEY (dokument, vrsta, godina)
);
CREATE INDEX fak_usl_komitent_idx ON public.fak_usl (komitent, datum);

CREATE TABLE public.fak_usl1 (
    auto_id  bigserial PRIMARY KEY,
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    naz_usl  varchar(254),
    jm       varchar(4),
    kolicina numeric(15,3),
    cena     numeric(15,3),
    vrednost numeric(15,2),
    pdv      numeric(15,2),
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.fak_usl
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX fak_usl1_dokument_idx ON public.fak_usl1 (dokument, vrsta, godina);

-- Partner ledger; dug true = a charge on the account.
CREATE TABLE public.komit (
    auto_id  bigserial PRIMARY KEY,
    komitent varchar(6),
    konto    varchar(8),
    datum    date,
    nalog    varchar(20),
    dug      boolean,
    vrednost numeric(15,2)
);
CREATE INDEX komit_komitent_idx ON public.komit (komitent, konto, datum);

-- Credit notes; odo_zad 3 marks those granted to a producer.
CREATE TABLE public.kn_pis (
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    komitent varchar(6),
    datum    date,
    odo_zad  integer,
    PRIMARY KEY (dokument, vrsta, godina)
);
CREATE INDEX kn_pis_komitent_idx ON public.kn_pis (komitent, datum);

CREATE TABLE public.kn_pisusl (
    auto_id  bigserial PRIMARY KEY,
    dokument varchar(15) NOT NULL,
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    vrednost numeric(15,2),
    pdv      numeric(15,2),
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.kn_pis
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX kn_pisusl_dokument_idx ON public.kn_pisusl (dokument, vrsta, godina);

-- Goods that may be bought in the morning and in the afternoon shift.
CREATE VIEW public.rob_sif_prepodne AS
SELECT roba, roba_naziv
  FROM public.rob_sif
 WHERE otkup_prepodne;

CREATE VIEW public.rob_sif_poslepodne AS
SELECT roba, roba_naziv
  FROM public.rob_sif
 WHERE otkup_poslepodne;
