-- Pallets, the crates of purchase lines on pallets, and the pallet views.

-- A pallet may be deleted in the register whatever allocations or processing
-- rows name it, so nothing refers to it by a foreign key.
CREATE TABLE public.paleta_sif (
    sif_pal   varchar(14) PRIMARY KEY,
    naz_pal   varchar(45),
    roba      varchar(6),
    zatvorena integer NOT NULL DEFAULT 0,
    mix       integer NOT NULL DEFAULT 0,
    tezina    numeric(15,2)
);

-- kolicina and dug are written only by the purchase line's recomputation.
CREATE TABLE public.otkupm1_palete (
    auto_id         bigint PRIMARY KEY DEFAULT nextval('public.otkupm1_palete_auto_id_seq'),
    otkupm1_auto_id bigint,
    nalog           varchar(20),
    vrsta           varchar(4),
    datum           date,
    komitent        varchar(6),
    roba            varchar(6),
    sif_pal         varchar(14),
    sif_amb         varchar(10),
    kol_amb         numeric(15,2),
    kolicina        numeric(15,2) DEFAULT 0,
    dug             boolean NOT NULL DEFAULT false
);
ALTER SEQUENCE public.otkupm1_palete_auto_id_seq OWNED BY public.otkupm1_palete.auto_id;
CREATE INDEX otkupm1_palete_nalog_idx ON public.otkupm1_palete (nalog, vrsta, datum);
CREATE INDEX otkupm1_palete_otkupm1_idx ON public.otkupm1_palete (otkupm1_auto_id, sif_amb);
CREATE INDEX otkupm1_palete_sif_pal_idx ON public.otkupm1_palete (sif_pal);
CREATE INDEX otkupm1_palete_datum_idx ON public.otkupm1_palete (datum);

-- Crates on each pallet over all purchase lines.
CREATE VIEW public.palete_sum_amb AS
SELECT sif_pal,
       sum(kol_amb) AS sum_kol_amb
  FROM public.otkupm1_palete
 WHERE sif_pal IS NOT NULL
 GROUP BY sif_pal;

-- One row per allocation: pallet, producer, date, crates and net weight.
CREATE VIEW public.palete_kolicina AS
SELECT sif_pal,
       komitent,
       datum,
       kol_amb,
       kolicina AS pal_kolicina
  FROM public.otkupm1_palete
 WHERE sif_pal IS NOT NULL;

-- Crates of a purchase line, per crate kind, already on pallets.
CREATE VIEW public.amb_rasporedjeno AS
SELECT sif_amb,
       otkupm1_auto_id,
       sum(kol_amb) AS "sum"
  FROM public.otkupm1_palete
 GROUP BY sif_amb, otkupm1_auto_id;

-- Every open pallet, also one without crates. roba is the goods of the
-- pallet's first allocation (or the register's goods), null while empty.
CREATE VIEW public.otvorene_palete AS
SELECT p.sif_pal,
       coalesce(prva.roba, nullif(btrim(p.roba), '')) AS roba,
       coalesce(s.kol_amb, 0) AS kol_amb,
       coalesce(s.kolicina, 0) AS kolicina
  FROM public.paleta_sif p
  LEFT JOIN (SELECT sif_pal, sum(kol_amb) AS kol_amb, sum(kolicina) AS kolicina
               FROM public.otkupm1_palete
              GROUP BY sif_pal) s ON s.sif_pal = p.sif_pal
  LEFT JOIN LATERAL (SELECT nullif(btrim(o.roba), '') AS roba
                       FROM public.otkupm1_palete o
                      WHERE o.sif_pal = p.sif_pal
                      ORDER BY o.auto_id
                      LIMIT 1) prva ON true
 WHERE p.zatvorena = 0;

-- Next pallet code, each handed out once: the unit's code, "-" and a
-- six-digit number, or "P" and a seven-digit number without a unit.
CREATE FUNCTION public.create_sif_pal(a_rj varchar) RETURNS varchar
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_prefiks text := nullif(btrim(a_rj), '');
    v_broj    bigint;
    v_sifra   text;
BEGIN
    LOOP
        v_broj := nextval('public.paleta_sif_broj_seq');
        -- lpad cuts a longer number short, which would hand a code out twice
        IF v_prefiks IS NULL THEN
            v_sifra := 'P' || lpad(v_broj::text, greatest(7, length(v_broj::text)), '0');
        ELSE
            v_sifra := v_prefiks || '-' || lpad(v_broj::text, greatest(6, length(v_broj::text)), '0');
        END IF;
        IF length(v_sifra) > 14 THEN
            RAISE EXCEPTION 'Šifra palete % je duža od 14 znakova.', v_sifra
                USING ERRCODE = 'string_data_right_truncation';
        END IF;
        EXIT WHEN NOT EXISTS (SELECT 1 FROM paleta_sif WHERE sif_pal = v_sifra);
    END LOOP;
    RETURN v_sifra;
END;
$$;

CREATE FUNCTION public.create_sif_pal() RETURNS varchar
LANGUAGE sql VOLATILE
AS 'SELECT public.create_sif_pal(NULL::varchar)';

-- The register's goods of a pallet are those of its first allocation: the pallet list, the
-- pallet lists and goods processing read the pallet's goods from paleta_sif.roba, which no
-- window writes. An open pallet whose last allocation goes is empty again.
CREATE FUNCTION public.paleta_sif_roba_iz_rasporeda() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        UPDATE paleta_sif p SET roba = NULL
         WHERE p.sif_pal = OLD.sif_pal AND p.zatvorena = 0 AND p.roba IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM otkupm1_palete o WHERE o.sif_pal = OLD.sif_pal);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') AND nullif(btrim(NEW.roba), '') IS NOT NULL THEN
        UPDATE paleta_sif p SET roba = NEW.roba
         WHERE p.sif_pal = NEW.sif_pal AND nullif(btrim(p.roba), '') IS NULL;
    END IF;
    RETURN NULL;
END;
$$;

CREATE TRIGGER otkupm1_palete_roba_palete
    AFTER INSERT OR DELETE OR UPDATE OF sif_pal, roba ON public.otkupm1_palete
    FOR EACH ROW EXECUTE FUNCTION public.paleta_sif_roba_iz_rasporeda();
