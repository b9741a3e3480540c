-- Purchase documents: headers, lines and posting.

-- Lines are not tied to their header by a foreign key: deleting a document
-- leaves its lines, and the document's crates and allocations go first.
CREATE TABLE public.otkupm (
    auto_id          bigint NOT NULL UNIQUE DEFAULT nextval('public.otkupm_auto_id_seq'),
    dokument         varchar(10) NOT NULL,
    vrsta            varchar(4) NOT NULL,
    godina           integer NOT NULL,
    datum            date,
    nalog            varchar(20),
    rj               varchar(4),
    konto            varchar(8),
    konto_rob        varchar(8),
    komitent         varchar(6),
    u_pdv            varchar(5),
    status           bigint DEFAULT 1,
    otkupljivac      bigint DEFAULT 0,
    radi_se_raspored bigint DEFAULT 0,
    rn               varchar(10),
    dat_rn           date,
    otp              varchar(10),
    dat_otp          date,
    valuta           date,
    korisnik         varchar(20) DEFAULT left(current_user::text, 20),
    vrsta_ulaza      bigint,
    PRIMARY KEY (dokument, vrsta, godina)
);
ALTER SEQUENCE public.otkupm_auto_id_seq OWNED BY public.otkupm.auto_id;
CREATE INDEX otkupm_nalog_idx ON public.otkupm (nalog, vrsta, datum);
CREATE INDEX otkupm_datum_idx ON public.otkupm (datum);
CREATE INDEX otkupm_komitent_idx ON public.otkupm (komitent, datum);

CREATE TABLE public.otkupm1 (
    auto_id          bigint PRIMARY KEY DEFAULT nextval('public.otkupm1_auto_id_seq'),
    dokument         varchar(10),
    vrsta            varchar(4),
    godina           integer,
    roba             varchar(6),
    jm               varchar(3),
    t                varchar(4),
    stopa            numeric(5,2),
    bruto            numeric(15,3),
    ostalo_tara      numeric(15,2),
    kolicina         numeric(15,3),
    fakt_cena_sa_pdv numeric(15,2),
    fakturna         numeric(15,6),
    pdv              numeric(15,3),
    s_pdv            numeric(15,3),
    s_fakt           numeric(15,3),
    pdv_moze         varchar(5),
    vp_cena          numeric(15,3),
    s_prod           numeric(15,3),
    rabat            numeric(15,4),
    marza            numeric(15,3),
    nabavna          numeric(15,3),
    osnovica         numeric(15,3),
    s_rab            numeric(15,3),
    s_mar            numeric(15,3),
    s_nab            numeric(15,3),
    s_osn            numeric(15,3),
    s_tros           numeric(15,3)
);
ALTER SEQUENCE public.otkupm1_auto_id_seq OWNED BY public.otkupm1.auto_id;
-- The goods and quantity ride along: a report that finds a period's headers first reads their
-- lines from the index alone, one probe per header, instead of scanning and hashing every line.
CREATE INDEX otkupm1_dokument_idx ON public.otkupm1 (dokument, vrsta, godina) INCLUDE (roba, kolicina);
CREATE INDEX otkupm1_roba_idx ON public.otkupm1 (roba);

-- Posts the document and marks it posted (status 0). A document that does not
-- exist or is already posted is refused, so posting twice fails.
CREATE FUNCTION public.f_otkupm_knjiz(a_dokument varchar, a_vrsta varchar, a_godina integer)
RETURNS integer
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
    UPDATE otkupm
       SET status = 0
     WHERE dokument = a_dokument
       AND vrsta = a_vrsta
       AND godina = a_godina
       AND status IS DISTINCT FROM 0;
    IF FOUND THEN
        RETURN 1;
    END IF;

    IF EXISTS (SELECT 1 FROM otkupm
                WHERE dokument = a_dokument AND vrsta = a_vrsta AND godina = a_godina) THEN
        RAISE EXCEPTION 'Dokument % / % / % je već proknjižen.', a_dokument, a_vrsta, a_godina
            USING ERRCODE = 'P0001';
    END IF;
    RAISE EXCEPTION 'Dokument % / % / % ne postoji.', a_dokument, a_vrsta, a_godina
        USING ERRCODE = 'P0002';
END;
$$;
