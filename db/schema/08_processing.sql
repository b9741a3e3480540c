-- Goods processing, the stock module's processing tables and the goods ledger.

-- Deleting a processing document leaves its consumed pallets and obtained
-- goods (they keep marking pallets as used), so they carry no foreign key.
CREATE TABLE public.otkup_obr_rob (
    auto_id      bigint NOT NULL UNIQUE DEFAULT nextval('public.otkup_obr_rob_auto_id_seq'),
    dokument     varchar(15) NOT NULL,
    vrsta        varchar(4) NOT NULL,
    godina       integer NOT NULL,
    datum        date,
    nalog        varchar(20),
    rj           varchar(4),
    rj_izl       varchar(4),
    status       bigint DEFAULT 1,
    vrsta_obrade bigint DEFAULT 1,
    korisnik     varchar(20) DEFAULT left(current_user::text, 20),
    PRIMARY KEY (dokument, vrsta, godina)
);
ALTER SEQUENCE public.otkup_obr_rob_auto_id_seq OWNED BY public.otkup_obr_rob.auto_id;
CREATE INDEX otkup_obr_rob_datum_idx ON public.otkup_obr_rob (datum);

-- Obtained goods, on mixed pallets.
CREATE TABLE public.otkup_obr_rob2 (
    auto_id   bigint PRIMARY KEY DEFAULT nextval('public.otkup_obr_rob2_auto_id_seq'),
    dokument  varchar(15),
    vrsta     varchar(4),
    godina    integer,
    sif_pal   varchar(14),
    konto     varchar(8),
    roba      varchar(6),
    kolicina  numeric(15,3),
    cena      numeric(15,3),
    vrednost  numeric(15,2),
    br_kutija numeric(15,0)
);
ALTER SEQUENCE public.otkup_obr_rob2_auto_id_seq OWNED BY public.otkup_obr_rob2.auto_id;
CREATE INDEX otkup_obr_rob2_dokument_idx ON public.otkup_obr_rob2 (dokument, vrsta, godina);
CREATE INDEX otkup_obr_rob2_godina_idx ON public.otkup_obr_rob2 (dokument, godina);

-- Consumed source pallets; a pallet may stand in several documents.
CREATE TABLE public.otkup_obr_rob_palete (
    auto_id  bigint PRIMARY KEY DEFAULT nextval('public.otkup_obr_rob_palete_auto_id_seq'),
    dokument varchar(15),
    vrsta    varchar(4),
    godina   integer,
    sif_pal  varchar(14)
);
ALTER SEQUENCE public.otkup_obr_rob_palete_auto_id_seq OWNED BY public.otkup_obr_rob_palete.auto_id;
CREATE INDEX otkup_obr_rob_palete_dokument_idx ON public.otkup_obr_rob_palete (dokument, godina, vrsta);
CREATE INDEX otkup_obr_rob_palete_sif_pal_idx ON public.otkup_obr_rob_palete (sif_pal);

-- The header of a stored document stays editable: when its key changes (a new number), its
-- consumed pallets and obtained goods follow it instead of being left under the old key.
CREATE FUNCTION public.otkup_obr_rob_novi_kljuc() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    UPDATE otkup_obr_rob_palete SET dokument = NEW.dokument, vrsta = NEW.vrsta, godina = NEW.godina
     WHERE dokument = OLD.dokument AND vrsta = OLD.vrsta AND godina = OLD.godina;
    UPDATE otkup_obr_rob2 SET dokument = NEW.dokument, vrsta = NEW.vrsta, godina = NEW.godina
     WHERE dokument = OLD.dokument AND vrsta = OLD.vrsta AND godina = OLD.godina;
    RETURN NULL;
END;
$$;

CREATE TRIGGER otkup_obr_rob_stavke_prate_kljuc
    AFTER UPDATE OF dokument, vrsta, godina ON public.otkup_obr_rob
    FOR EACH ROW
    WHEN (OLD.dokument IS DISTINCT FROM NEW.dokument OR OLD.vrsta IS DISTINCT FROM NEW.vrsta
          OR OLD.godina IS DISTINCT FROM NEW.godina)
    EXECUTE FUNCTION public.otkup_obr_rob_novi_kljuc();

-- The stock module's processing documents. The line tables hold exactly the
-- columns the reversal copies, in its order.
CREATE TABLE public.obr_rob (
    dokument varchar(15) NOT NULL,
    datum    date,
    nalog    varchar(20),
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    status   integer DEFAULT 1,
    rj       varchar(4),
    rj_izl   varchar(4),
    PRIMARY KEY (dokument, vrsta, godina)
);

CREATE TABLE public.obr_rob1 (
    dokument  varchar(15) NOT NULL,
    roba      varchar(6),
    konto     varchar(8),
    kolicina  numeric(15,3),
    cena      numeric(15,3),
    vrednost  numeric(15,2),
    vrsta     varchar(4) NOT NULL,
    godina    integer NOT NULL,
    zalihe    numeric(15,3),
    pros_cena numeric(15,3),
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.obr_rob
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX obr_rob1_dokument_idx ON public.obr_rob1 (dokument, vrsta, godina);

CREATE TABLE public.obr_rob2 (
    dokument  varchar(15) NOT NULL,
    roba      varchar(6),
    konto     varchar(8),
    kolicina  numeric(15,3),
    cena      numeric(15,3),
    vrednost  numeric(15,2),
    vrsta     varchar(4) NOT NULL,
    godina    integer NOT NULL,
    zalihe    numeric(15,3),
    pros_cena numeric(15,3),
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.obr_rob
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX obr_rob2_dokument_idx ON public.obr_rob2 (dokument, vrsta, godina);

CREATE TABLE public.obr_robi (
    dokument varchar(15) NOT NULL,
    kolicina numeric(15,3),
    cena     numeric(15,3),
    vrednost numeric(15,2),
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    opis     varchar(100),
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.obr_rob
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX obr_robi_dokument_idx ON public.obr_robi (dokument, vrsta, godina);

-- VAT lines of a processing document.
CREATE TABLE public.obr_robk (
    dokument varchar(15) NOT NULL,
    konto    varchar(8),
    t        varchar(4),
    komitent varchar(6),
    rn       varchar(10),
    dpo      date,
    valuta   date,
    pdv      numeric(15,2),
    vrednost numeric(15,2),
    vrsta    varchar(4) NOT NULL,
    godina   integer NOT NULL,
    stopa    numeric(5,2),
    pdv_moze boolean,
    u_pdv    boolean,
    FOREIGN KEY (dokument, vrsta, godina) REFERENCES public.obr_rob
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX obr_robk_dokument_idx ON public.obr_robk (dokument, vrsta, godina);

-- Goods ledger. The direction of a movement is only in dug (true = receipt).
-- rn takes a processing document number, so it is 15 wide.
CREATE TABLE public.roba (
    auto_id  bigserial PRIMARY KEY,
    kolicina numeric(15,3),
    datum    date,
    nalog    varchar(20),
    cena     numeric(15,3),
    dug      boolean,
    vrednost numeric(15,2),
    roba     varchar(6),
    konto    varchar(8),
    rj       varchar(4),
    vrsta    varchar(4),
    dpo      date,
    rn       varchar(15)
);
CREATE INDEX roba_konto_roba_idx ON public.roba (konto, roba, datum);
CREATE INDEX roba_nalog_idx ON public.roba (nalog, vrsta);
