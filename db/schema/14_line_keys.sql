-- A purchase line's crate movements and allocations carry its document's keys: they are written
-- under the document as it is now, follow it, and never leave it.

CREATE FUNCTION public.otkup_odbij_promenjen() RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Dokument je u međuvremenu promenjen. Izmene nisu snimljene; otvorite ga ponovo.'
        USING ERRCODE = 'OT010';
END;
$$;

-- A movement or allocation of a stored line takes nalog, vrsta, datum and komitent from the
-- line's document when it is inserted, whatever the form sent: a form opened before the document
-- was renumbered or re-dated writes under its document as it is now. Before the line is stored,
-- the document is the one of the row's nalog, vrsta and datum; the row is refused when no
-- document has its journal number, or its document has another date (a row of no kind, or of
-- another kind than the documents of its journal number, is left to the freeze rules). A change
-- may carry the row along with its document (the header's new key or partner), never onto
-- another document or partner. Hand-entered movements (no line) are the register's.
CREATE FUNCTION public.otkup_promet_kljuc_dokumenta() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
    v_dokument text;
    v_vrsta    text;
    v_godina   integer;
    v_nalog    text;
    v_h_vrsta  text;
    v_datum    date;
    v_komitent text;
    v_nasao    boolean;
    v_pokusaj  integer := 0;
    v_linija   boolean;
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF (NEW.nalog, NEW.vrsta, NEW.datum, NEW.komitent, NEW.otkupm1_auto_id)
           IS NOT DISTINCT FROM (OLD.nalog, OLD.vrsta, OLD.datum, OLD.komitent, OLD.otkupm1_auto_id) THEN
            RETURN NEW;
        END IF;
        IF OLD.otkupm1_auto_id IS NOT NULL AND NEW.otkupm1_auto_id IS NULL THEN
            RAISE EXCEPTION 'Ambalaža i palete stavke otkupa ne mogu se prebaciti na drugi dokument ili komitenta.'
                USING ERRCODE = 'OT012';
        END IF;
    END IF;
    IF NEW.otkupm1_auto_id IS NULL
       OR (NEW.vrsta IS NULL AND NOT EXISTS (SELECT 1 FROM otkupm1 l WHERE l.auto_id = NEW.otkupm1_auto_id)) THEN
        RETURN NEW;
    END IF;
    -- The header is locked like every write under a document. Waiting for it may end with the
    -- header under a new key (a renumbering committed meanwhile): then look again with what is
    -- committed now.
    LOOP
        SELECT l.dokument, l.vrsta, l.godina INTO v_dokument, v_vrsta, v_godina
          FROM otkupm1 l WHERE l.auto_id = NEW.otkupm1_auto_id;
        v_linija := FOUND;
        IF v_linija THEN
            SELECT h.nalog, h.vrsta, h.datum, h.komitent INTO v_nalog, v_h_vrsta, v_datum, v_komitent
              FROM otkupm h
             WHERE h.dokument = v_dokument AND h.vrsta = v_vrsta AND h.godina = v_godina
               FOR SHARE;
        ELSE
            SELECT h.nalog, h.vrsta, h.datum, h.komitent INTO v_nalog, v_h_vrsta, v_datum, v_komitent
              FROM otkupm h
             WHERE h.nalog = NEW.nalog AND h.vrsta = NEW.vrsta AND h.datum = NEW.datum
             ORDER BY h.auto_id
             LIMIT 1
               FOR SHARE;
        END IF;
        v_nasao := FOUND;
        EXIT WHEN v_nasao;
        -- before its line is stored a row is judged by its journal number: none has it, or the
        -- document has it under another date (renumbered or re-dated meanwhile)
        IF NOT v_linija
           AND EXISTS (SELECT 1 FROM otkupm h WHERE h.nalog = NEW.nalog)
           AND NOT EXISTS (SELECT 1 FROM otkupm h WHERE h.nalog = NEW.nalog AND h.vrsta = NEW.vrsta) THEN
            RETURN NEW;
        END IF;
        v_pokusaj := v_pokusaj + 1;
        IF v_pokusaj >= 3 THEN
            PERFORM otkup_odbij_promenjen();
        END IF;
    END LOOP;
    IF TG_OP = 'INSERT' THEN
        NEW.nalog := v_nalog;
        NEW.vrsta := v_h_vrsta;
        NEW.datum := v_datum;
        IF v_linija THEN
            NEW.komitent := v_komitent;
        END IF;
        RETURN NEW;
    END IF;
    -- a column may change only to what its document holds
    IF ((NEW.nalog IS DISTINCT FROM OLD.nalog OR NEW.otkupm1_auto_id IS DISTINCT FROM OLD.otkupm1_auto_id)
        AND NEW.nalog IS DISTINCT FROM v_nalog)
       OR ((NEW.vrsta IS DISTINCT FROM OLD.vrsta OR NEW.otkupm1_auto_id IS DISTINCT FROM OLD.otkupm1_auto_id)
           AND NEW.vrsta IS DISTINCT FROM v_h_vrsta)
       OR ((NEW.datum IS DISTINCT FROM OLD.datum OR NEW.otkupm1_auto_id IS DISTINCT FROM OLD.otkupm1_auto_id)
           AND NEW.datum IS DISTINCT FROM v_datum)
       OR ((NEW.komitent IS DISTINCT FROM OLD.komitent OR NEW.otkupm1_auto_id IS DISTINCT FROM OLD.otkupm1_auto_id)
           AND NEW.komitent IS DISTINCT FROM v_komitent) THEN
        RAISE EXCEPTION 'Ambalaža i palete stavke otkupa ne mogu se prebaciti na drugi dokument ili komitenta.'
            USING ERRCODE = 'OT012';
    END IF;
    RETURN NEW;
END;
$$;

-- Named to run before the freeze triggers, which then judge the row as it will be stored.
CREATE TRIGGER amb_promet_kljuc_stavke
    BEFORE INSERT OR UPDATE OF nalog, vrsta, datum, komitent, otkupm1_auto_id ON public.amb_promet
    FOR EACH ROW EXECUTE FUNCTION public.otkup_promet_kljuc_dokumenta();
CREATE TRIGGER otkupm1_palete_kljuc_stavke
    BEFORE INSERT OR UPDATE OF nalog, vrsta, datum, komitent, otkupm1_auto_id ON public.otkupm1_palete
    FOR EACH ROW EXECUTE FUNCTION public.otkup_promet_kljuc_dokumenta();

-- Renumbering onto a number another document of the kind holds, in the clerk's words (the
-- primary key would refuse it in English). Named to run before otkupm_kljuc.
CREATE FUNCTION public.otkupm_broj_zauzet() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    IF (NEW.dokument, NEW.vrsta, NEW.godina) IS DISTINCT FROM (OLD.dokument, OLD.vrsta, OLD.godina)
       AND EXISTS (SELECT 1 FROM otkupm h
                    WHERE h.dokument = NEW.dokument AND h.vrsta = NEW.vrsta AND h.godina = NEW.godina
                      AND h.auto_id IS DISTINCT FROM NEW.auto_id) THEN
        RAISE EXCEPTION 'Dokument broj % već postoji. Izaberite drugi broj.', btrim(NEW.dokument)
            USING ERRCODE = 'OT011';
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER otkupm_broj_zauzet BEFORE UPDATE OF dokument, vrsta, godina ON public.otkupm
    FOR EACH ROW EXECUTE FUNCTION public.otkupm_broj_zauzet();

-- A pallet's goods follow its allocations (paleta_sif_roba_iz_rasporeda) once per statement, not
-- per row: the pallets a statement touches are locked in code order, then their open-pallet
-- sums in code order, so two statements naming the same pallets in another order wait for each
-- other instead of waiting in a circle. Named to run before the open-pallet sums' triggers.
CREATE FUNCTION public.paleta_sif_roba_iz_rasporeda_naredbe() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
    v_stare varchar[];  -- pallets that lost an allocation: empty again when none is left
    v_nove  varchar[];  -- pallets that got one with goods: they take its goods while blank
BEGIN
    IF TG_OP = 'DELETE' THEN
        SELECT array_agg(DISTINCT s.sif_pal) INTO v_stare FROM stare s WHERE s.sif_pal IS NOT NULL;
    ELSIF TG_OP = 'INSERT' THEN
        SELECT array_agg(DISTINCT n.sif_pal) INTO v_nove FROM nove n
         WHERE n.sif_pal IS NOT NULL AND nullif(btrim(n.roba), '') IS NOT NULL;
    ELSE
        SELECT array_agg(DISTINCT s.sif_pal) INTO v_stare FROM stare s JOIN nove n ON n.auto_id = s.auto_id
         WHERE s.sif_pal IS NOT NULL AND (s.sif_pal, s.roba) IS DISTINCT FROM (n.sif_pal, n.roba);
        SELECT array_agg(DISTINCT n.sif_pal) INTO v_nove FROM stare s JOIN nove n ON n.auto_id = s.auto_id
         WHERE n.sif_pal IS NOT NULL AND nullif(btrim(n.roba), '') IS NOT NULL
           AND (s.sif_pal, s.roba) IS DISTINCT FROM (n.sif_pal, n.roba);
    END IF;
    IF v_stare IS NULL AND v_nove IS NULL THEN
        RETURN NULL;
    END IF;
    PERFORM 1 FROM paleta_sif p
     WHERE p.sif_pal = ANY (coalesce(v_stare, '{}') || coalesce(v_nove, '{}'))
     ORDER BY p.sif_pal FOR NO KEY UPDATE;
    PERFORM 1 FROM otvorene_palete_zbir z
     WHERE z.sif_pal = ANY (coalesce(v_stare, '{}') || coalesce(v_nove, '{}'))
     ORDER BY z.sif_pal FOR UPDATE;
    IF v_stare IS NOT NULL THEN
        UPDATE paleta_sif p SET roba = NULL
         WHERE p.sif_pal = ANY (v_stare) AND p.zatvorena = 0 AND p.roba IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM otkupm1_palete o WHERE o.sif_pal = p.sif_pal);
    END IF;
    IF v_nove IS NOT NULL THEN
        -- the goods of the pallet's first new allocation, as the rows were written
        UPDATE paleta_sif p SET roba = f.roba
          FROM (SELECT DISTINCT ON (n.sif_pal) n.sif_pal, n.roba FROM nove n
                 WHERE n.sif_pal = ANY (v_nove) AND nullif(btrim(n.roba), '') IS NOT NULL
                 ORDER BY n.sif_pal, n.auto_id) f
         WHERE p.sif_pal = f.sif_pal AND nullif(btrim(p.roba), '') IS NULL;
    END IF;
    RETURN NULL;
END;
$$;

DROP TRIGGER otkupm1_palete_roba_palete ON public.otkupm1_palete;
CREATE TRIGGER otkupm1_palete_roba_palete_unos AFTER INSERT ON public.otkupm1_palete
    REFERENCING NEW TABLE AS nove FOR EACH STATEMENT EXECUTE FUNCTION public.paleta_sif_roba_iz_rasporeda_naredbe();
CREATE TRIGGER otkupm1_palete_roba_palete_izmena AFTER UPDATE ON public.otkupm1_palete
    REFERENCING OLD TABLE AS stare NEW TABLE AS nove FOR EACH STATEMENT
    EXECUTE FUNCTION public.paleta_sif_roba_iz_rasporeda_naredbe();
CREATE TRIGGER otkupm1_palete_roba_palete_brisanje AFTER DELETE ON public.otkupm1_palete
    REFERENCING OLD TABLE AS stare FOR EACH STATEMENT EXECUTE FUNCTION public.paleta_sif_roba_iz_rasporeda_naredbe();
DROP FUNCTION public.paleta_sif_roba_iz_rasporeda();

-- Called by the clerk's windows before they write a line or its rows: locks the header of the
-- line's document as every write under it does, but before the line's own rows are locked, so
-- that a line edit and a renumbering or delete of its document (which lock the header, then the
-- lines at the commit) wait for each other in one order. A header renumbered while we waited is
-- looked for again; a line not stored has nothing to lock yet.
CREATE FUNCTION public.otkupm_zakljucaj_stavku(a_otkupm1_auto_id bigint) RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_dokument text;
    v_vrsta    text;
    v_godina   integer;
BEGIN
    FOR i IN 1..3 LOOP
        SELECT l.dokument, l.vrsta, l.godina INTO v_dokument, v_vrsta, v_godina
          FROM otkupm1 l WHERE l.auto_id = a_otkupm1_auto_id;
        IF NOT FOUND THEN
            RETURN;
        END IF;
        PERFORM 1 FROM otkupm h
         WHERE h.dokument = v_dokument AND h.vrsta = v_vrsta AND h.godina = v_godina
           FOR SHARE;
        IF FOUND THEN
            RETURN;
        END IF;
    END LOOP;
END;
$$;
