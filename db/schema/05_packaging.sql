-- Crate kinds and crate movements.

CREATE TABLE public.ambalaza (
    sif_amb varchar(10) PRIMARY KEY,
    naz_amb varchar(35),
    tezina  numeric(15,3)
);

-- zaduzenje: crates handed to the partner; razduzenje: crates brought back.
-- Rows stored from a purchase line carry the document's nalog, vrsta, datum
-- and the line's otkupm1_auto_id; they are written before the line itself,
-- so the line key is not a foreign key.
CREATE TABLE public.amb_promet (
    auto_id         bigint PRIMARY KEY DEFAULT nextval('public.amb_promet_auto_id_seq'),
    datum           date,
    komitent        varchar(6),
    sif_amb         varchar(10),
    zaduzenje       numeric(15,2) DEFAULT 0,
    razduzenje      numeric(15,2) DEFAULT 0,
    nalog           varchar(20),
    vrsta           varchar(4),
    otkupm1_auto_id bigint
);
ALTER SEQUENCE public.amb_promet_auto_id_seq OWNED BY public.amb_promet.auto_id;
CREATE INDEX amb_promet_nalog_idx ON public.amb_promet (nalog, vrsta, datum);
CREATE INDEX amb_promet_otkupm1_idx ON public.amb_promet (otkupm1_auto_id, sif_amb);
CREATE INDEX amb_promet_komitent_idx ON public.amb_promet (komitent, sif_amb);
CREATE INDEX amb_promet_datum_idx ON public.amb_promet (datum);
-- the movement list's order: its first rows come without sorting a day's movements first
CREATE INDEX amb_promet_lista_idx ON public.amb_promet (datum, komitent, sif_amb);

-- A partner's balance per crate kind over all movements; a missing count
-- counts as 0.
CREATE VIEW public.amb_kol_po_komitentu AS
SELECT komitent,
       sif_amb,
       sum(coalesce(zaduzenje, 0) - coalesce(razduzenje, 0)) AS saldo
  FROM public.amb_promet
 GROUP BY komitent, sif_amb;
