-- The trade book, kept by hand per unit.

CREATE TABLE public.kepu (
    auto_id          bigserial PRIMARY KEY,
    datum            date,
    rj               varchar(4),
    nalog            varchar(20),
    opis             text,
    duguje           numeric(15,2),
    potrazuje        numeric(15,2),
    duguje_bezpdv    numeric(15,2),
    potrazuje_bezpdv numeric(15,2),
    uplata           numeric(15,2)
);
CREATE INDEX kepu_rj_datum_idx ON public.kepu (rj, datum);
CREATE INDEX kepu_datum_idx ON public.kepu (datum);
