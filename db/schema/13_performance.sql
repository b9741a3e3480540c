-- Indexes and statements that keep every window fast at a season's data.

-- f_sledeci catches up with numbers typed by hand through max() of this expression: each
-- numbered column has a partial index on it, so the call costs one index probe whatever the
-- size of the table (the predicate guards the cast, as in the function).
CREATE INDEX otkupm_dokument_broj_idx ON public.otkupm ((btrim(dokument::text)::bigint))
    WHERE btrim(dokument::text) ~ '^[0-9]{1,9}$';
CREATE INDEX otkup_obr_rob_dokument_broj_idx ON public.otkup_obr_rob ((btrim(dokument::text)::bigint))
    WHERE btrim(dokument::text) ~ '^[0-9]{1,9}$';
CREATE INDEX obr_rob_dokument_broj_idx ON public.obr_rob ((btrim(dokument::text)::bigint))
    WHERE btrim(dokument::text) ~ '^[0-9]{1,9}$';

-- Open pallets: what the open-pallet view shows of each pallet (its goods, and the sums of its
-- allocations) is kept in otvorene_palete_zbir by triggers on the allocations and the register,
-- so that a lookup of one pallet and the open-pallet list cost what they show, not what every
-- pallet ever held. Same rows and columns as a sum over the allocations.
CREATE INDEX paleta_sif_otvorene_idx ON public.paleta_sif (sif_pal) WHERE zatvorena = 0;
CREATE INDEX otkupm1_palete_sif_pal_auto_id_idx ON public.otkupm1_palete (sif_pal, auto_id);

-- One row per pallet of the register. prva_roba: the goods of its first allocation; roba: that,
-- or else the register's goods (null while both are blank); zatvorena: the register's.
CREATE TABLE public.otvorene_palete_zbir (
    sif_pal   varchar(14) PRIMARY KEY,
    zatvorena integer NOT NULL DEFAULT 0,
    roba      text,
    prva_roba text,
    kol_amb   numeric,
    kolicina  numeric
);
CREATE INDEX otvorene_palete_zbir_roba_idx ON public.otvorene_palete_zbir (roba) WHERE zatvorena = 0;
-- open pallets are few and hold other goods than the closed ones: without this the planner
-- guesses thousands of open pallets of a kind of goods and reads them all
CREATE STATISTICS otvorene_palete_zbir_st (mcv, dependencies) ON zatvorena, roba FROM public.otvorene_palete_zbir;

-- Recomputes the rows of the given pallets of the register. Each row is locked first, in code
-- order (no two writers wait on each other in a circle), and filled in a later statement: its
-- snapshot sees whatever another workstation committed while we waited for the lock.
CREATE FUNCTION public.otvorene_palete_zbir_preracunaj(a_palete varchar[]) RETURNS void
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    INSERT INTO otvorene_palete_zbir (sif_pal)
    SELECT p.sif_pal FROM paleta_sif p WHERE p.sif_pal = ANY (a_palete) ORDER BY p.sif_pal
    ON CONFLICT (sif_pal) DO NOTHING;
    PERFORM 1 FROM otvorene_palete_zbir z WHERE z.sif_pal = ANY (a_palete) ORDER BY z.sif_pal FOR UPDATE;
    UPDATE otvorene_palete_zbir z
       SET (zatvorena, roba, prva_roba, kol_amb, kolicina) =
           (SELECT p.zatvorena, coalesce(s.prva_roba, nullif(btrim(p.roba), '')), s.prva_roba, s.kol_amb, s.kolicina
              FROM (SELECT sum(o.kol_amb) AS kol_amb, sum(o.kolicina) AS kolicina,
                           (array_agg(nullif(btrim(o.roba), '') ORDER BY o.auto_id))[1] AS prva_roba
                      FROM otkupm1_palete o
                     WHERE o.sif_pal = z.sif_pal) s)
      FROM paleta_sif p
     WHERE p.sif_pal = z.sif_pal AND z.sif_pal = ANY (a_palete);
END;
$$;

-- After a statement on the allocations: the pallets of the rows it wrote.
CREATE FUNCTION public.otvorene_palete_zbir_rasporedi() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
    v_palete varchar[];
BEGIN
    IF TG_OP = 'INSERT' THEN
        SELECT array_agg(DISTINCT n.sif_pal) INTO v_palete FROM nove n WHERE n.sif_pal IS NOT NULL;
    ELSIF TG_OP = 'DELETE' THEN
        SELECT array_agg(DISTINCT s.sif_pal) INTO v_palete FROM stare s WHERE s.sif_pal IS NOT NULL;
    ELSE
        -- the pallets of rows whose pallet, crates, weight or goods changed
        SELECT array_agg(DISTINCT x.sif_pal) INTO v_palete
          FROM (SELECT s.sif_pal FROM stare s LEFT JOIN nove n ON n.auto_id = s.auto_id
                 WHERE n.auto_id IS NULL
                    OR (s.sif_pal, s.kol_amb, s.kolicina, s.roba) IS DISTINCT FROM (n.sif_pal, n.kol_amb, n.kolicina, n.roba)
                UNION ALL
                SELECT n.sif_pal FROM nove n LEFT JOIN stare s ON s.auto_id = n.auto_id
                 WHERE s.auto_id IS NULL
                    OR (s.sif_pal, s.kol_amb, s.kolicina, s.roba) IS DISTINCT FROM (n.sif_pal, n.kol_amb, n.kolicina, n.roba)) x
         WHERE x.sif_pal IS NOT NULL;
    END IF;
    IF v_palete IS NOT NULL THEN
        PERFORM otvorene_palete_zbir_preracunaj(v_palete);
    END IF;
    RETURN NULL;
END;
$$;

CREATE TRIGGER otvorene_palete_zbir_unos AFTER INSERT ON public.otkupm1_palete
    REFERENCING NEW TABLE AS nove FOR EACH STATEMENT EXECUTE FUNCTION public.otvorene_palete_zbir_rasporedi();
CREATE TRIGGER otvorene_palete_zbir_izmena AFTER UPDATE ON public.otkupm1_palete
    REFERENCING OLD TABLE AS stare NEW TABLE AS nove FOR EACH STATEMENT
    EXECUTE FUNCTION public.otvorene_palete_zbir_rasporedi();
CREATE TRIGGER otvorene_palete_zbir_brisanje AFTER DELETE ON public.otkupm1_palete
    REFERENCING OLD TABLE AS stare FOR EACH STATEMENT EXECUTE FUNCTION public.otvorene_palete_zbir_rasporedi();

-- After a pallet of the register is added, removed, renamed, closed or given other goods.
CREATE FUNCTION public.otvorene_palete_zbir_registar() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        -- a code no pallet has any more
        DELETE FROM otvorene_palete_zbir z
         WHERE z.sif_pal = OLD.sif_pal AND NOT EXISTS (SELECT 1 FROM paleta_sif p WHERE p.sif_pal = OLD.sif_pal);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM otvorene_palete_zbir_preracunaj(ARRAY[NEW.sif_pal]);
    END IF;
    RETURN NULL;
END;
$$;

CREATE TRIGGER otvorene_palete_zbir_registar
    AFTER INSERT OR DELETE OR UPDATE OF sif_pal, roba, zatvorena ON public.paleta_sif
    FOR EACH ROW EXECUTE FUNCTION public.otvorene_palete_zbir_registar();

-- Pallet lists: a period's allocations summed per pallet and day (palete_dan_zbir), kept by
-- triggers on the allocations, so that a month's list sums one row per pallet and day instead
-- of every allocation. broj counts the allocations behind a row, *_broj those whose value is
-- not null: a sum over nothing but nulls stays null, as a sum over the allocations would.
CREATE TABLE public.palete_dan_zbir (
    datum          date        NOT NULL,
    sif_pal        varchar(14) NOT NULL,
    broj           bigint      NOT NULL,
    kol_amb        numeric     NOT NULL,
    kol_amb_broj   bigint      NOT NULL,
    kolicina       numeric     NOT NULL,
    kolicina_broj  bigint      NOT NULL,
    PRIMARY KEY (datum, sif_pal)
);

-- The allocations of palete_kolicina, one row per pallet and day.
CREATE VIEW public.palete_kolicina_dan AS
SELECT sif_pal,
       datum,
       CASE WHEN kol_amb_broj > 0 THEN kol_amb END AS kol_amb,
       CASE WHEN kolicina_broj > 0 THEN kolicina END AS pal_kolicina
  FROM public.palete_dan_zbir;

-- After a statement on the allocations: the rows it removed count negative, the rows it wrote
-- positive. Keys are written in (datum, sif_pal) order, so two writers never wait on each other
-- in a circle; a row left with no allocation goes.
CREATE FUNCTION public.palete_dan_zbir_rasporedi() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
    v_promene palete_dan_zbir[];
BEGIN
    IF TG_OP = 'INSERT' THEN
        SELECT array_agg(ROW(n.datum, n.sif_pal, 1, coalesce(n.kol_amb, 0), (n.kol_amb IS NOT NULL)::int,
                             coalesce(n.kolicina, 0), (n.kolicina IS NOT NULL)::int)::palete_dan_zbir)
          INTO v_promene
          FROM nove n WHERE n.sif_pal IS NOT NULL AND n.datum IS NOT NULL;
    ELSIF TG_OP = 'DELETE' THEN
        SELECT array_agg(ROW(s.datum, s.sif_pal, -1, -coalesce(s.kol_amb, 0), -(s.kol_amb IS NOT NULL)::int,
                             -coalesce(s.kolicina, 0), -(s.kolicina IS NOT NULL)::int)::palete_dan_zbir)
          INTO v_promene
          FROM stare s WHERE s.sif_pal IS NOT NULL AND s.datum IS NOT NULL;
    ELSE
        SELECT array_agg(x) INTO v_promene
          FROM (SELECT ROW(n.datum, n.sif_pal, 1, coalesce(n.kol_amb, 0), (n.kol_amb IS NOT NULL)::int,
                           coalesce(n.kolicina, 0), (n.kolicina IS NOT NULL)::int)::palete_dan_zbir AS x
                  FROM nove n WHERE n.sif_pal IS NOT NULL AND n.datum IS NOT NULL
                UNION ALL
                SELECT ROW(s.datum, s.sif_pal, -1, -coalesce(s.kol_amb, 0), -(s.kol_amb IS NOT NULL)::int,
                           -coalesce(s.kolicina, 0), -(s.kolicina IS NOT NULL)::int)::palete_dan_zbir
                  FROM stare s WHERE s.sif_pal IS NOT NULL AND s.datum IS NOT NULL) p;
    END IF;
    IF v_promene IS NULL THEN
        RETURN NULL;
    END IF;
    INSERT INTO palete_dan_zbir AS z (datum, sif_pal, broj, kol_amb, kol_amb_broj, kolicina, kolicina_broj)
    SELECT p.datum, p.sif_pal, sum(p.broj), sum(p.kol_amb), sum(p.kol_amb_broj), sum(p.kolicina),
           sum(p.kolicina_broj)
      FROM unnest(v_promene) p
     GROUP BY p.datum, p.sif_pal
    -- an update that moved nothing between days and pallets writes nothing
    HAVING sum(p.broj) <> 0 OR sum(p.kol_amb) <> 0 OR sum(p.kol_amb_broj) <> 0 OR sum(p.kolicina) <> 0
        OR sum(p.kolicina_broj) <> 0
     ORDER BY p.datum, p.sif_pal
    ON CONFLICT (datum, sif_pal) DO UPDATE
       SET broj = z.broj + excluded.broj,
           kol_amb = z.kol_amb + excluded.kol_amb,
           kol_amb_broj = z.kol_amb_broj + excluded.kol_amb_broj,
           kolicina = z.kolicina + excluded.kolicina,
           kolicina_broj = z.kolicina_broj + excluded.kolicina_broj;
    DELETE FROM palete_dan_zbir z
     USING (SELECT DISTINCT p.datum, p.sif_pal FROM unnest(v_promene) p) p
     WHERE z.datum = p.datum AND z.sif_pal = p.sif_pal AND z.broj = 0;
    RETURN NULL;
END;
$$;

CREATE TRIGGER palete_dan_zbir_unos AFTER INSERT ON public.otkupm1_palete
    REFERENCING NEW TABLE AS nove FOR EACH STATEMENT EXECUTE FUNCTION public.palete_dan_zbir_rasporedi();
CREATE TRIGGER palete_dan_zbir_izmena AFTER UPDATE ON public.otkupm1_palete
    REFERENCING OLD TABLE AS stare NEW TABLE AS nove FOR EACH STATEMENT
    EXECUTE FUNCTION public.palete_dan_zbir_rasporedi();
CREATE TRIGGER palete_dan_zbir_brisanje AFTER DELETE ON public.otkupm1_palete
    REFERENCING OLD TABLE AS stare FOR EACH STATEMENT EXECUTE FUNCTION public.palete_dan_zbir_rasporedi();

-- Both sums tables afresh: after a bulk load that ran without triggers, or a TRUNCATE.
CREATE FUNCTION public.otvorene_palete_zbir_obnovi() RETURNS void
LANGUAGE sql
SET search_path = public, pg_temp
AS $$
    DELETE FROM otvorene_palete_zbir;
    INSERT INTO otvorene_palete_zbir (sif_pal, zatvorena, roba, prva_roba, kol_amb, kolicina)
    SELECT p.sif_pal, p.zatvorena, coalesce(s.prva_roba, nullif(btrim(p.roba), '')), s.prva_roba,
           s.kol_amb, s.kolicina
      FROM paleta_sif p
      LEFT JOIN (SELECT o.sif_pal, sum(o.kol_amb) AS kol_amb, sum(o.kolicina) AS kolicina,
                        (array_agg(nullif(btrim(o.roba), '') ORDER BY o.auto_id))[1] AS prva_roba
                   FROM otkupm1_palete o
                  GROUP BY o.sif_pal) s ON s.sif_pal = p.sif_pal;
    DELETE FROM palete_dan_zbir;
    INSERT INTO palete_dan_zbir (datum, sif_pal, broj, kol_amb, kol_amb_broj, kolicina, kolicina_broj)
    SELECT o.datum, o.sif_pal, count(*), coalesce(sum(o.kol_amb), 0), count(o.kol_amb),
           coalesce(sum(o.kolicina), 0), count(o.kolicina)
      FROM otkupm1_palete o
     WHERE o.sif_pal IS NOT NULL AND o.datum IS NOT NULL
     GROUP BY o.datum, o.sif_pal;
$$;

-- Both registers' closed flags: an open pallet is open in both.
CREATE OR REPLACE VIEW public.otvorene_palete AS
SELECT p.sif_pal,
       s.roba,
       coalesce(s.kol_amb, 0) AS kol_amb,
       coalesce(s.kolicina, 0) AS kolicina
  FROM public.otvorene_palete_zbir s
  JOIN public.paleta_sif p ON p.sif_pal = s.sif_pal
 WHERE s.zatvorena = 0 AND p.zatvorena = 0;

-- The mixed-pallet list reads its rows in code order from the index alone.
CREATE INDEX paleta_sif_miks_idx ON public.paleta_sif (sif_pal) INCLUDE (roba, zatvorena, mix) WHERE mix = 1;

-- One partner's crate balance (the line form's crate panel) from the index alone: its
-- movements lie together there, while in the table they are spread over three seasons.
CREATE INDEX amb_promet_komitent_saldo_idx ON public.amb_promet (komitent, sif_amb) INCLUDE (zaduzenje, razduzenje);

-- The crate balances per partner sum a period per partner and kind first.
CREATE STATISTICS amb_promet_komitent_sif_amb_st (ndistinct) ON komitent, sif_amb FROM public.amb_promet;
